// The game's screens on the real gameplay scene: the pause menu behind its fade with game time
// held, and the rate-us panel with its remembered answer and the store page.
#include "core/GameFlowTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Links.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/Transform.hpp"
#include "missions/PauseMenuController.hpp"
#include "missions/PubController.hpp"
#include "missions/RateUsPannelHandler.hpp"

#include <fstream>

namespace {

// Runs on the loaded gameplay scene and drives it by keys, taps and real time. Real and game time
// have to be told apart here, because the pause menu stops the one and not the other.
class ScreensTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        SeedLevels(0, 1);  // the opening story level: no call or rate-us timers in the way
        StartGamePlay();
        // Waits until the scene's own opening fade has cleared. Otherwise a later check for alpha
        // above 0 could pass on that fade and not on the one under test.
        ASSERT_TRUE(RunUntil([] { return Fader()->screenFadeImage->color.a == 0.f; }, 120));
    }
    static PauseMenuController* Menu() { return GameObjectsContainer::Instance()->pauseMenuController.get(); }
    static bool Paused() { return GameStateController::Instance()->IsTimeScalePaused; }
    static engine::Color TabColor(int i) {
        return Menu()->selectionButtons[i]->gameObject()->GetComponent<engine::Image>()->color;
    }
    // Checks the panels and the button colours together, so a tab whose panel and highlight
    // disagree fails. The ASSERT inside ends only this helper: the calling test goes on.
    static void ExpectOnly(int tab) {
        PauseMenuController* menu = Menu();
        ASSERT_EQ(menu->selectionPanels.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE("tab " + std::to_string(i));
            EXPECT_EQ(menu->selectionPanels[i]->activeSelf(), i == tab);
            const engine::Color want = i == tab ? engine::Color{0.894f, 0.408f, 0.58f, 1.f} : engine::Color{1.f, 1.f, 1.f, 0.157f};
            const engine::Color got = TabColor(i);
            EXPECT_FLOAT_EQ(got.r, want.r);
            EXPECT_FLOAT_EQ(got.g, want.g);
            EXPECT_FLOAT_EQ(got.b, want.b);
            EXPECT_FLOAT_EQ(got.a, want.a);
        }
    }
};

TEST_F(ScreensTest, EscapeOpensThePauseMenuTwoRealSecondsLaterWithTimeHeldAndCloseResumes) {
    ASSERT_NE(Menu(), nullptr);
    engine::Input::PressKey(engine::KeyCode::Escape);
    Frames(1);
    // The fade starts at once; the menu is not there yet and play goes on.
    EXPECT_GT(Fader()->screenFadeImage->color.a, 0.f);
    EXPECT_FALSE(Shown("PauseMenu"));
    // 1.9 s and then 0.15 s put the 2 s delay between two checks: nothing at 1.9, the menu at
    // 2.05. Game time isn't held during the fade, only once the menu shows.
    RunRealSeconds(1.9f);
    EXPECT_FALSE(Shown("PauseMenu"));
    EXPECT_FALSE(Paused());
    RunRealSeconds(0.15f);
    ASSERT_TRUE(Shown("PauseMenu"));
    EXPECT_TRUE(Paused());
    EXPECT_EQ(Menu()->currentPauseMenuPanelState, 0);
    ExpectOnly(0);
    // One background picture of the two shows.
    int backgrounds = 0;
    for (const auto& picture : Menu()->backgroundsInstances) backgrounds += picture->activeSelf() ? 1 : 0;
    EXPECT_EQ(backgrounds, 1);

    // Game time is held while it shows.
    RunRealSeconds(0.5f);
    // Read half a second after the menu came up, and compared after another real second, so the
    // game clock must have stood still for that whole second.
    const float held = engine::Time::time();
    RunRealSeconds(1.f);
    EXPECT_FLOAT_EQ(engine::Time::time(), held);

    // Tabs: the fifth shows alone; a tab number past the end is clamped to the last.
    struct Case {
        int asked, shown;
    };
    // Out-of-range numbers go to the nearest end: 9 becomes 5, the last of six tabs, and -3
    // becomes 0. The last case, 2, leaves a tab other than 4 open, so the tap below has something
    // to change.
    for (Case c : {Case{4, 4}, Case{9, 5}, Case{-3, 0}, Case{2, 2}}) {
        SCOPED_TRACE("asked " + std::to_string(c.asked));
        Menu()->SelectMenu(c.asked);
        EXPECT_EQ(Menu()->currentPauseMenuPanelState, c.shown);
        ExpectOnly(c.shown);
    }
    ASSERT_TRUE(Tap("PauseTab4"));
    ExpectOnly(4);

    // The close button: time still held until 2 real s later, then the menu goes with it.
    ASSERT_TRUE(Tap("PauseCloseButton"));
    // Closing has the same 2 s delay. The pause must last as long as the menu is visible, so both
    // are checked before the delay is over and both again after it.
    RunRealSeconds(1.9f);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(Shown("PauseMenu"));
    RunRealSeconds(0.15f);
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Shown("PauseMenu"));
    const float resumed = engine::Time::time();
    RunRealSeconds(0.5f);
    EXPECT_GT(engine::Time::time(), resumed);

    // The controller's start button opens it again, on tab 0.
    engine::Input::PressButton("Cancel");
    Frames(1);
    RunRealSeconds(2.05f);
    ASSERT_TRUE(Shown("PauseMenu"));
    // The menu was closed on tab 4, so this shows that opening goes back to tab 0 and doesn't keep
    // the last one.
    ExpectOnly(0);
    // A second press while it shows closes it.
    engine::Input::PressKey(engine::KeyCode::Escape);
    Frames(1);
    RunRealSeconds(2.05f);
    EXPECT_FALSE(Shown("PauseMenu"));
    EXPECT_FALSE(Paused());
}

// Replaces the program that opens links with a small script that writes the address it is given to
// a file, so a test can read which page would have opened.
class RateUsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        opened_ = (dir_ / "opened.txt").string();
        opener_ = (dir_ / "opener.sh").string();
        // The stream is a temporary and closes at the end of this statement, so the script is
        // complete on disk before it is made executable. It prints the address without a line
        // break, which lets the tests compare the text exactly.
        std::ofstream(opener_) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened_ << "'\n";
        std::filesystem::permissions(opener_, std::filesystem::perms::owner_all);
        setenv("SKYLINE_LINK_OPENER", opener_.c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a value left here would reach the tests
        // that run after this one.
        unsetenv("SKYLINE_LINK_OPENER");
        ScreensTest::TearDown();
    }
    // Gives an empty string while the file doesn't exist, which is how the tests see that nothing
    // has been opened yet.
    std::string Opened() const {
        std::ifstream in(opened_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The scene holds more than one of these panels, and the flag tells the popup from the copy
    // inside the pause menu. The search takes in inactive objects, as the popup is hidden until a
    // test shows it.
    static RateUsPannelHandler* Popup() {
        for (RateUsPannelHandler* panel : engine::FindObjectsOfType<RateUsPannelHandler>(true))
            if (panel->isDropDownRateUsPannel) return panel;
        return nullptr;
    }
    std::string opened_, opener_;
};

TEST_F(RateUsTest, FourStarsRateAndOpenTheStorePageThreeStarsAskForAnAd) {
    struct Case {
        int stars;
        bool rated;
    };
    // 4 and 3 stars sit on either side of the limit between rated and not rated; 5 and 1 are the
    // ends of the scale.
    for (Case c : {Case{4, true}, Case{3, false}, Case{5, true}, Case{1, false}}) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        // Both the saved answer and the opener's file outlive a case. Without clearing them, the 3
        // star case would find the 4 stars' answer and address.
        RateUsPannelHandler::SetIsUserRated(false);
        std::filesystem::remove(opened_);
        const int adsBefore = Noted("interstitial requested");
        RateUsPannelHandler* panel = Popup();
        ASSERT_NE(panel, nullptr);
        panel->gameObject()->SetActive(true);
        Frames(1);
        // Nothing chosen yet: no stars lit, no buttons.
        EXPECT_FALSE(Shown("RateUsRateButton"));
        EXPECT_FALSE(Shown("RateUsNotNowButton"));
        ASSERT_TRUE(Tap("RateUsStar" + std::to_string(c.stars)));
        // The stars fill from the left: a tap on the third lights 1 to 3 and leaves 4 and 5 dark.
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(Shown("RateUsStarLit" + std::to_string(i)), i <= c.stars) << i;
        ASSERT_TRUE(Tap("RateUsRateButton"));
        EXPECT_TRUE(Shown("RateUsThanksWindow"));
        EXPECT_EQ(RateUsPannelHandler::IsUserRated(), c.rated);  // saved at once
        RunRealSeconds(1.9f);
        EXPECT_TRUE(Shown("RateUsPanel"));
        RunRealSeconds(0.15f);
        EXPECT_FALSE(Shown("RateUsPanel"));
        EXPECT_EQ(RateUsPannelHandler::IsUserRated(), c.rated);
        // The fallback of -1 separates "saved as not rated", which is 0, from "never saved".
        EXPECT_EQ(engine::PrefStore::Global().GetInt("IsUserRated", -1), c.rated ? 1 : 0);
        if (c.rated) {
            // The opener is a script run outside the game, so its file can turn up some frames
            // after the panel has closed. The test waits for it with a limit.
            ASSERT_TRUE(RunUntil([&] { return !Opened().empty(); }, 120)) << "the opener was not started";
            EXPECT_EQ(Opened(), "https://store.skyline-city.example/apps/details?id=city.skyline.game");
            EXPECT_EQ(Noted("interstitial requested"), adsBefore);
        } else {
            EXPECT_EQ(Noted("interstitial requested"), adsBefore + 1);
            // Gives a wrongly started opener some time to write its file before the check that
            // there is none.
            RunRealSeconds(0.2f);
            EXPECT_TRUE(Opened().empty());
        }
    }
}

TEST_F(RateUsTest, NotNowLeavesTheGameUnratedAndTheEmbeddedPanelStays) {
    RateUsPannelHandler* panel = Popup();
    panel->gameObject()->SetActive(true);
    Frames(1);
    ASSERT_TRUE(Tap("RateUsStar2"));
    ASSERT_TRUE(Tap("RateUsNotNowButton"));
    EXPECT_FALSE(Shown("RateUsPanel"));
    EXPECT_FALSE(RateUsPannelHandler::IsUserRated());
    // Declining asks for an ad as well. This is the whole count for the test, not a difference, so
    // it also shows that the start of the scene asked for none.
    EXPECT_EQ(Noted("interstitial requested"), 1);

    // The pause menu's own copy stays after confirming and shows no stars again.
    Menu()->EnableMainMenu();
    RunRealSeconds(2.05f);
    // Goes by the named tab, so the check doesn't depend on where the rate-us tab stands in the
    // row.
    Menu()->SelectMenu(static_cast<int>(PauseMenuPanelState::RateUsPanelState));
    ASSERT_TRUE(Tap("PauseRateUsStar5"));
    ASSERT_TRUE(Tap("PauseRateUsRateButton"));
    RunRealSeconds(2.05f);  // real time: runs while the game is paused
    EXPECT_TRUE(Shown("PauseRateUsPanel"));
    EXPECT_TRUE(RateUsPannelHandler::IsUserRated());
    // The embedded copy can be used again, so its stars must go dark after a confirmation,
    // although the rating itself stays saved.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(Shown("PauseRateUsStarLit" + std::to_string(i)));
    ASSERT_TRUE(RunUntil([&] { return !Opened().empty(); }, 120));
}

// Adds a pub of bare objects to the gameplay scene. The two spots lie more than 200 m apart, so
// the player's position alone tells which switch has taken place.
class PubTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        GameObject* door = GameObject::Create("PubDoor");
        pub = door->AddComponent<PubController>();
        room = GameObject::Create("PubInside");
        room->SetActive(false);
        inside = GameObject::Create("PubInsideSpot");
        inside->transform()->SetPosition({200, 0.5f, 200});
        outside = GameObject::Create("PubOutsideSpot");
        outside->transform()->SetPosition({-30, 0.5f, 12});
        pub->pubEnvironment = room;
        pub->playerPositionToAsignInPub = inside;
        pub->playerPositionToAsignOutOfPub = outside;
    }
    static bool InPub() { return GameStateController::Instance()->isCurrentlyInPub; }
    static engine::Vector3 Player() { return GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform()->position(); }
    using GameObject = engine::GameObject;
    PubController* pub = nullptr;
    GameObject *room = nullptr, *inside = nullptr, *outside = nullptr;
};

TEST_F(PubTest, EnteredAndLeftBehindAFadeWithTheRadioOnInside) {
    // Entering may resume the radio or start it playing, so the two events are added up and only
    // the growth counts.
    const int radioBefore = Noted("radio resumed") + Noted("radio played");
    pub->EnterIntoPub();
    EXPECT_TRUE(InPub());  // at once
    Frames(1);
    EXPECT_GT(Fader()->screenFadeImage->color.a, 0.f);
    EXPECT_FALSE(room->activeSelf());
    // The flag changes at the call, but the room only 1.5 s later, behind the fade. Code that
    // reads the flag can therefore see "in the pub" while the player still stands outside.
    RunRealSeconds(1.4f);
    EXPECT_FALSE(room->activeSelf());  // not before 1.5 real s
    ASSERT_TRUE(RunUntil([&] { return room->activeSelf(); }, 120));
    EXPECT_TRUE(Fader()->screenFadeImage->color.a >= 0.95f || FadeInOutController::IsLoadingPanelShown());  // in the dark
    EXPECT_NEAR(engine::Distance(Player(), inside->transform()->position()), 0.f, 0.3f);
    EXPECT_GT(Noted("radio resumed") + Noted("radio played"), radioBefore);
    TapThroughLoading();  // the loading background's continue button

    pub->ExitOutofPub();
    EXPECT_FALSE(InPub());
    ASSERT_TRUE(RunUntil([&] { return !room->activeSelf(); }, 60 * 4));
    TapThroughLoading();
    EXPECT_NEAR(engine::Distance(Player(), outside->transform()->position()), 0.f, 0.3f);
}

// The exit comes at 0.5 s, ahead of the entry's switch at 1.5 s. The 4 s wait goes well past that
// moment, so an entry still pending would show the room and fail the last checks.
TEST_F(PubTest, LeavingBeforeTheEntryHasSwitchedCancelsIt) {
    pub->EnterIntoPub();
    RunRealSeconds(0.5f);
    pub->ExitOutofPub();
    RunRealSeconds(4.f);
    TapThroughLoading();
    RunRealSeconds(1.f);
    EXPECT_FALSE(InPub());
    EXPECT_FALSE(room->activeSelf());
    // Where the exit put it (it has settled onto the ground since).
    EXPECT_NEAR(Player().x, outside->transform()->position().x, 0.3f);
    EXPECT_NEAR(Player().z, outside->transform()->position().z, 0.3f);
}

TEST(LinksTest, OnlyAllowListedSitesOpen) {
    // An entry names a scheme and a host, and both must match. Case doesn't matter and port 443 is
    // the https default, so those spellings pass. Plain http, a longer host that merely begins
    // with the entry, and the entry placed before an @ or in the query are different sites and are
    // refused.
    const engine::Links::AllowList allowed{"https://store.skyline-city.example"};
    struct Case {
        const char* url;
        bool allowed;
    };
    for (Case c : {Case{"https://store.skyline-city.example/apps/details?id=x", true},
                   Case{"HTTPS://Store.Skyline-City.example/x", true},
                   Case{"https://store.skyline-city.example:443/x", true},
                   Case{"http://store.skyline-city.example/x", false},
                   Case{"https://store.skyline-city.example.evil.test/x", false},
                   Case{"https://store.skyline-city.example@evil.test/x", false},
                   Case{"https://evil.test/?https://store.skyline-city.example", false},
                   Case{"https://store.skyline-city.example/x; rm -rf ~", false},
                   Case{"file:///etc/passwd", false},
                   Case{"store.skyline-city.example", false},
                   Case{"", false}}) {
        EXPECT_EQ(engine::Links::IsAllowed(c.url, allowed), c.allowed) << c.url;
    }
    // Opening goes through the same list: a refused address returns false.
    EXPECT_FALSE(engine::Links::Open("https://evil.test/", allowed));
}

}  // namespace
