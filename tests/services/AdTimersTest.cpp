// The in-play ad countdown on real time, the next-ad indicator, and the banners with their bars.
#include "AdsTestSupport.hpp"

#include "engine/Screen.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "services/BannerBlackBarCanvasController.hpp"
#include "services/NextAdTimerUIController.hpp"
#include "services/ShowAdsPeriodicallyGamePlay.hpp"

namespace {

using AdTimersTest = AdsTest;

// These tests run the in-play countdown, the next-ad indicator and the banner bars on headless
// frames of 1/60 s, so each wait is a number of frames. The countdown, bar and mediation tests
// bring the managers up through StartAds, while the indicator test builds only the components it
// reads and needs no service. The tests set the counters and flags directly, then run frames or
// call the layout method, and read back texts, rectangles and report events. Pauses are kept per
// reason in TimeManager, which is what lets the countdown and a pause menu hold the game at the
// same time.
TEST_F(AdTimersTest, TheCountdownRunsOnRealTimeAndGivesBackOnlyItsOwnPause) {
    StartAds();
    for (bool pauseMenuOpen : {false, true}) {
        SCOPED_TRACE(pauseMenuOpen ? "under an open pause menu" : "in play");
        // Puts the last interstitial call far into the past, so the ad closed in the first pass
        // does not count as a recent one in the second.
        ads->lastTimeInterstitialAdCalled = -1000;
        ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
        auto* timer = ads->gameObject()->GetComponent<ShowAdsPeriodicallyGamePlay>();
        // The component stays on the managers' object, so the second pass finds the one added here
        // and sets nothing up again.
        if (!timer) {
            timer = ads->gameObject()->AddComponent<ShowAdsPeriodicallyGamePlay>();
            timer->doPauseTimeScale = true;
            timer->fullScreenCounterCanvasTemplate.name = "AdCounterCanvasFullScreen";
            timer->blackAdsCanvasTemplate.name = "BlackAdsCanvas";
        }
        ads->doShowInGameAds = true;
        ads->inGameAdsDelayTime = 90;
        // Half a second past the 90 s delay, so the very next frame starts the countdown, even in
        // the pass where the menu has already stopped scaled time.
        timer->timeCounterToShowAd = 90.5f;
        if (pauseMenuOpen) TimeManager::PauseFor("pause menu");
        // Events reads from the start of the test, so the second pass also sees the first pass's
        // request; only the difference from this count matters.
        const size_t requests = Events("interstitial requested").size();
        Step(1);
        ASSERT_TRUE(timer->counting());
        engine::Text* text = timer->timeCounterTextComponent.get();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, "Ad. Will Show in <color=\"red\">2</color> Sec...");
        // Scaled time stands still from here on, so the number can only change if the countdown
        // measures real time.
        EXPECT_EQ(engine::Time::timeScale(), 0.f);
        EXPECT_EQ(timer->timeCounterToShowAd, 0.f) << "the counter starts again at once";
        Step(70);  // 1.17 s of real time
        EXPECT_EQ(text->text, "Ad. Will Show in <color=\"red\">2</color> Sec...");
        Step(3);  // 1.22 s
        EXPECT_EQ(text->text, "Ad. Will Show in <color=\"red\">1</color> Sec...");
        // 70 + 3 + 74 frames make 147, or 2.45 s, which is still too early; the 4 frames after
        // them make 151, or 2.52 s, and the request must have gone out.
        Step(74);  // 2.45 s
        EXPECT_EQ(Events("interstitial requested").size(), requests);
        Step(4);  // 2.52 s: 1.3 s after the "1"
        ASSERT_EQ(Events("interstitial requested").size(), requests + 1);
        EXPECT_FALSE(timer->counting());
        EXPECT_FALSE(TimeManager::IsPausedFor(ShowAdsPeriodicallyGamePlay::kPauseReason));
        if (pauseMenuOpen) {
            EXPECT_EQ(engine::Time::timeScale(), 0.f) << "the pause menu's pause still holds";
            EXPECT_TRUE(TimeManager::IsPausedFor("pause menu"));
            TimeManager::ResumeFrom("pause menu");
        }
        // Without the menu the scale is back as soon as the countdown ends; with it, only after
        // the menu's own reason is released as well.
        EXPECT_EQ(engine::Time::timeScale(), 1.f);
        ASSERT_TRUE(AdOnScreen()) << Dump();
        // The ad has to be gone before the next pass, which waits for a fresh interstitial and
        // shows it again.
        ASSERT_TRUE(CloseAd());
    }
}

TEST_F(AdTimersTest, TheNextAdIndicatorShowsTheSecondsLeftClamped) {
    // Offline the counter stands still and the indicator keeps showing.
    setenv("SKYLINE_REACHABILITY", "none", 1);
    engine::GameObject* go = engine::GameObject::Create("Ads");
    auto* rules = go->AddComponent<ShowAdsController>();
    auto* timer = go->AddComponent<ShowAdsPeriodicallyGamePlay>();
    rules->showInterstitialAdsFlag = rules->doShowInGameAds = true;
    rules->inGameAdsDelayTime = 90;
    engine::GameObject* panel = engine::GameObject::Create("AdTimerPanel");
    panel->AddComponent<engine::RectTransform>();
    // Starts hidden, so the check for an active panel proves that the indicator itself switched it
    // on.
    panel->SetActive(false);
    engine::GameObject* label = engine::GameObject::Create("Seconds");
    label->AddComponent<engine::RectTransform>();
    auto* indicator = go->AddComponent<NextAdTimerUIController>();
    indicator->adTimerPanel = panel;
    indicator->secondsValueText = label->AddComponent<engine::Text>();
    indicator->fillerBar = label->AddComponent<engine::Image>();
    struct Case {
        float counter;
        const char* shows;
        float fill;
    } cases[] = {{0, "93 SEC", 0}, {90.01f, "3 SEC", 1}, {96, "0 SEC", 1}, {45, "48 SEC", 0.5f}, {-600, "500 SEC", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        timer->timeCounterToShowAd = c.counter;
        // Clears the wait between refreshes, so that a single frame is enough to show the new
        // counter.
        indicator->waitTime = 0;
        Step(1);
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(indicator->secondsValueText->text, c.shows);
        EXPECT_FLOAT_EQ(indicator->fillerBar->fillAmount, c.fill);
    }
    // The interstitial flag stays on, so it is the in-game switch alone that hides the panel.
    rules->doShowInGameAds = false;
    indicator->waitTime = 0;
    Step(1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(AdTimersTest, DualBannersStandTopRightAndTopLeftOnBarsOfTheirHeight) {
    StartAds();
    ASSERT_TRUE(direct->bannerView && direct->bannerView_2) << Dump();
    EXPECT_EQ(direct->adSize.width, 320);
    EXPECT_EQ(direct->adSize.height, 50);
    EXPECT_EQ(direct->adPosition, adkit::AdPosition::TopRight);
    EXPECT_EQ(direct->adSize_2.width, 320);
    EXPECT_EQ(direct->adSize_2.height, 50);
    EXPECT_EQ(direct->adPosition_2, adkit::AdPosition::TopLeft);
    // Both banners came from the service and are drawn at their corners.
    ASSERT_TRUE(Until([this] { return Events("ad paid", "banner").size() >= 2; })) << Dump();
    EXPECT_EQ(Events("ad paid", "banner_first").size(), 1u);
    EXPECT_EQ(Events("ad paid", "banner_second").size(), 1u);
    engine::GameObject* strip = engine::GameObject::Find("AdBannerStrip");
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->GetComponent<engine::RectTransform>()->sizeDelta, engine::Vector2(320, 50));

    engine::GameObject* bars = ads->blackBarBannerCanvas.get();
    ASSERT_TRUE(bars);
    auto* controller = bars->GetComponent<BannerBlackBarCanvasController>();
    auto rect = [](engine::Image* img) { return img->gameObject()->GetComponent<engine::RectTransform>(); };
    engine::RectTransform* right = rect(controller->rightImage.get());
    engine::RectTransform* left = rect(controller->leftImage.get());
    EXPECT_EQ(right->sizeDelta, engine::Vector2(925, 55));
    EXPECT_EQ(right->anchorMin, engine::Vector2(1, 1));
    // With anchor and pivot both in the top right corner, the bar keeps to that corner and its
    // size extends left and down.
    EXPECT_EQ(right->pivot, engine::Vector2(1, 1));
    EXPECT_EQ(left->sizeDelta, engine::Vector2(925, 55));
    EXPECT_EQ(left->anchorMin, engine::Vector2(0, 1));
    EXPECT_TRUE(controller->rightImage->gameObject()->activeSelf());
    EXPECT_TRUE(controller->leftImage->gameObject()->activeSelf());

    // Only the first banner: only the right bar. Single mode: one bar, 55 % of the width + 30.
    auto second = direct->bannerView_2;
    direct->bannerView_2.reset();
    // Called directly, so the new layout can be read at once without running a frame.
    controller->SetImageSizesAndPosition();
    EXPECT_TRUE(controller->rightImage->gameObject()->activeSelf());
    EXPECT_FALSE(controller->leftImage->gameObject()->activeSelf());
    direct->bannerView_2 = second;
    ads->bannerCountType = BannerCountType::SingleBanner;
    ASSERT_TRUE(engine::Screen::SetResolution(1080, 720));
    controller->SetImageSizesAndPosition();
    // 0.55 * 1080 = 594, and 30 more make 624; the height stays at 55.
    EXPECT_EQ(right->sizeDelta, engine::Vector2(624, 55));
    EXPECT_EQ(right->anchorMin, engine::Vector2(0.5f, 1));
    // The direct banner's bar goes away once the mediated banner is switched on, although both
    // direct views still exist.
    ads->doShowMediatedBanner = true;
    controller->SetImageSizesAndPosition();
    EXPECT_FALSE(controller->rightImage->gameObject()->activeSelf());
}

TEST_F(AdTimersTest, MediatedBannerEventsAreBoundOnceHoweverOftenABannerIsAskedFor) {
    StartAds();
    // Asks again on top of whatever StartAds has already requested; a handler bound per request
    // would raise the counts below and report each payment several times.
    for (int i = 0; i < 3; ++i) mediation->RequestBannerAd();
    EXPECT_EQ(mediation->bannerEventBindings(), 1);
    EXPECT_EQ(mediation->kit->OnBannerScreenPresented.Count(), 1u);
    EXPECT_EQ(mediation->kit->OnBannerLoaded.Count(), 1u);
    ASSERT_TRUE(Until([this] { return !Events("ad paid", "levelplay").empty(); })) << Dump();
    // Leaves a few more frames for a second paid event to arrive before the count is taken.
    Step(5);
    EXPECT_EQ(Events("ad paid", "levelplay").size(), 1u) << "the last request's banner, once";
}

}  // namespace
