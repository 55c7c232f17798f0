// The start-up consent screen and the loader behind it, in-process on the core fixtures: time
// stands still until the first answer, the answer is saved and read back as given, the panel
// goes at the next queue drain, and the loader's form with a load mode hides it when done.
#include "CoreTestSupport.hpp"

#include "core/flow/SceneLoader.hpp"
#include "core/flow/SetUserAccessValueForAdNetworkds.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "services/GoogleMobileAdsConsentController.hpp"

namespace {

class StartUpScreenTest : public CoreTest {
protected:
    // The first scene's pieces: the ad consent, a hidden panel, a loader of the empty scene and
    // the consent screen (made last, as its scene lists it).
    SetUserAccessValueForAdNetworkds* Launch() {
        ads = engine::GameObject::Create("Ads")->AddComponent<GoogleMobileAdsConsentController>();
        panel = engine::GameObject::Create("ConsentPanel");
        panel->SetActive(false);
        loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
        loader->sceneName_s = "Empty";
        engine::GameObject* go = engine::GameObject::Create("Consent");
        go->SetActive(false);
        auto* screen = go->AddComponent<SetUserAccessValueForAdNetworkds>();
        screen->consentPanelToEnable = panel;
        screen->sceneLoader = loader;
        go->SetActive(true);
        return screen;
    }
    GoogleMobileAdsConsentController* ads = nullptr;
    engine::GameObject* panel = nullptr;
    SceneLoader* loader = nullptr;
};

TEST_F(StartUpScreenTest, AFirstLaunchStopsTimeUntilTheAnswerWhichIsKeptAsGiven) {
    SetUserAccessValueForAdNetworkds* screen = Launch();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_TRUE(panel->activeSelf());
    Frames(30);
    EXPECT_FLOAT_EQ(loader->sceneLoaderEnabledTime, 0.f) << "the bar does not move while time stands";
    EXPECT_FALSE(loader->IsLoading());
    screen->SetConsentToNo();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(panel->activeSelf()) << "hidden by the queued continuation, not at once";
    EXPECT_EQ(SetUserAccessValueForAdNetworkds::ConsentValue(), 0);
    EXPECT_EQ(ads->userAccessValue, 0);
    Frames(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(loader->IsLoading());
    // A later launch asks nothing and reads the same answer back.
    RestartStore();
    engine::Runtime::Get().Reset();
    Launch();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(ads->userAccessValue, 0) << "no stays no";
    Frames(1);
    EXPECT_TRUE(loader->IsLoading()) << "loading starts on the first drain";
}

TEST_F(StartUpScreenTest, YesIsSavedAsOne) {
    Launch()->SetConsentToYes();
    RestartStore();
    EXPECT_TRUE(SetUserAccessValueForAdNetworkds::IsConsentSetted());
    EXPECT_EQ(SetUserAccessValueForAdNetworkds::ConsentValue(), 1);
    EXPECT_EQ(engine::PrefStore::Global().GetInt("ConsentValue", -1), 1);
}

TEST_F(StartUpScreenTest, TheFormWithALoadModeLoadsAdditivelyAndThenHidesTheLoader) {
    loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
    loader->waitTimeToLoad = 0.5f;
    loader->autoLoadNextSceneOnComplete = true;
    loader->LoadScene("Empty", engine::LoadSceneMode::Additive);
    for (int i = 0; i < 120 && loader->gameObject()->activeSelf(); ++i) Frames(1);
    EXPECT_FALSE(loader->gameObject()->activeSelf());
    EXPECT_NE(engine::GameObject::Find("Loader"), loader->gameObject()) << "hidden, so no longer found";
}

}  // namespace
