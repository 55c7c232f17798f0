#include "core/flow/SetUserAccessValueForAdNetworkds.hpp"

#include "core/flow/SceneLoader.hpp"
#include "engine/Device.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "services/GoogleMobileAdsConsentController.hpp"

SKY_DEFINE_COMPONENT(SetUserAccessValueForAdNetworkds) {
    using S = SetUserAccessValueForAdNetworkds;
    Singleton<S>::ReflectSingleton(r);
    r.Field("consentPanelToEnable", &S::consentPanelToEnable);
    r.Field("sceneLoader", &S::sceneLoader);
    r.Method("SetConsentToYes", &S::SetConsentToYes);
    r.Method("SetConsentToNo", &S::SetConsentToNo);
}

namespace {
constexpr const char* kAnswered = "IsConsentSetted";
constexpr const char* kValue = "ConsentValue";
}  // namespace

bool SetUserAccessValueForAdNetworkds::IsConsentSetted() { return engine::PrefStore::Global().GetInt(kAnswered, 0) != 0; }

int SetUserAccessValueForAdNetworkds::ConsentValue() {
    engine::PrefStore& store = engine::PrefStore::Global();
    if (!store.HasKey(kValue)) return -1;
    // Exactly what was stored: anything but 1 is no.
    return store.GetInt(kValue, 0) == 1 ? 1 : 0;
}

void SetUserAccessValueForAdNetworkds::HandOnAnswer(int value, const char* how) {
    if (GoogleMobileAdsConsentController* ads = GoogleMobileAdsConsentController::Instance())
        ads->SetUserAccessValue(value);
    engine::Report::Note(how, {{"consent", value}});
}

void SetUserAccessValueForAdNetworkds::Awake() {
    Singleton<SetUserAccessValueForAdNetworkds>::Awake();
    engine::Device::SetSleepTimeout(engine::Device::kNeverSleep);
    if (IsConsentSetted()) {
        engine::Time::SetTimeScale(1);
        HandOnAnswer(ConsentValue(), "consent read");
        PostContinuation();
    } else {
        engine::Time::SetTimeScale(0);
        if (engine::GameObject* panel = consentPanelToEnable.get()) panel->SetActive(true);
        engine::Report::Note("consent asked", engine::Json::object());
    }
}

void SetUserAccessValueForAdNetworkds::OnDisable() { engine::Time::SetTimeScale(1); }

void SetUserAccessValueForAdNetworkds::SetConsentToYes() { Answer(true); }
void SetUserAccessValueForAdNetworkds::SetConsentToNo() { Answer(false); }

void SetUserAccessValueForAdNetworkds::Answer(bool yes) {
    engine::Time::SetTimeScale(1);
    engine::PrefStore& store = engine::PrefStore::Global();
    store.SetInt(kAnswered, 1);
    store.SetInt(kValue, yes ? 1 : 0);
    HandOnAnswer(yes ? 1 : 0, "consent answered");
    PostContinuation();
}

void SetUserAccessValueForAdNetworkds::PostContinuation() {
    engine::Ref<engine::GameObject> panel = consentPanelToEnable;
    engine::Ref<SceneLoader> loader = sceneLoader;
    engine::MainThreadQueue::Enqueue([panel, loader] {
        if (engine::GameObject* p = panel.get()) p->SetActive(false);
        if (SceneLoader* l = loader.get()) {
            engine::Report::Note("loading started", {{"scene", l->sceneName_s}});
            l->LoadScene();
        }
    });
}
