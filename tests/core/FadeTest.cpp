// The screen fader and the loading panel of the gameplay scene, frame by frame in real time.
#include "GameFlowTestSupport.hpp"

#include "core/base/GameStateController.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/ui/Image.hpp"

class FadeTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        SeedLevels(0, 1);  // the opening story level: no call timer in the way
        StartGamePlay();
        // The scene opens from black; let that finish.
        ASSERT_TRUE(RunUntil([] { return Alpha() == 0.f; }, 120));
    }
    static float Alpha() { return FadeInOutController::Instance()->screenFadeImage->color.a; }
    // Frames until the condition holds (-1: not within the limit).
    static int FramesUntil(const std::function<bool()>& done, int limit = 60 * 30) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Frames(1);
        }
        return -1;
    }
    static bool Paused() { return GameStateController::Instance()->IsTimeScalePaused; }
};

TEST_F(FadeTest, FadesToBlackWaitsThenBack) {
    struct Case {
        float waitInBlack;
        int blackFrames;  // about
    };
    for (Case c : {Case{0.f, 0}, Case{2.f, 120}}) {
        SCOPED_TRACE("wait " + std::to_string(c.waitInBlack));
        FadeInOutController* fader = Fader();
        fader->AutoFadeInOut(1.f, c.waitInBlack, false);
        // The fade-in state lasts one second of real time.
        int in = FramesUntil([&] { return fader->ScreenIsBlack(); });
        EXPECT_NEAR(in, 60, 2);
        EXPECT_GE(Alpha(), 0.99f);
        int black = FramesUntil([] { return Alpha() < 0.99f; });
        EXPECT_NEAR(black, c.blackFrames, 3);
        int out = FramesUntil([] { return Alpha() == 0.f; });
        EXPECT_NEAR(out, 60, 3);
        EXPECT_FALSE(FadeInOutController::IsLoadingPanelShown());
        EXPECT_FALSE(Paused());
        EXPECT_FALSE(fader->IsFading());
    }
}

TEST_F(FadeTest, LoadingPanelStopsGameTimeUntilTheTapAndHidesBehindTheNextFade) {
    FadeInOutController* fader = Fader();
    fader->AutoFadeInOut(1.f, 10.f, true);
    ASSERT_GT(FramesUntil([&] { return fader->ScreenIsBlack(); }), 0);
    EXPECT_TRUE(FadeInOutController::IsLoadingPanelShown());
    EXPECT_TRUE(Paused());
    int shownBackgrounds = 0;
    for (auto& b : fader->backgroundsInstances) shownBackgrounds += b->activeSelf();
    EXPECT_EQ(shownBackgrounds, 1);
    EXPECT_TRUE(fader->backgroundsInstances[fader->RandomBackgroundIndex()]->activeSelf());

    // One second of real time later the panel fades into view; the button waits ten seconds.
    EXPECT_NEAR(FramesUntil([] { return Alpha() < 0.99f; }), 60, 2);
    const float stoppedAt = engine::Time::time();
    EXPECT_NEAR(FramesUntil([] { return Shown("TapToContinue"); }), 9 * 60, 3);
    EXPECT_FLOAT_EQ(engine::Time::time(), stoppedAt);
    EXPECT_EQ(Alpha(), 0.f);

    ASSERT_TRUE(Tap("TapToContinue"));
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Shown("TapToContinue"));
    // Still up while the screen darkens; gone once it is black.
    while (Alpha() < 0.95f) {
        ASSERT_TRUE(FadeInOutController::IsLoadingPanelShown());
        Frames(1);
    }
    Frames(2);
    EXPECT_FALSE(FadeInOutController::IsLoadingPanelShown());
    EXPECT_GT(engine::Time::time(), stoppedAt);
}

TEST_F(FadeTest, ANewFadeReplacesTheOneWaitingInBlack) {
    FadeInOutController* fader = Fader();
    fader->AutoFadeInOut(1.f, 3.f, false);
    ASSERT_GT(FramesUntil([&] { return fader->ScreenIsBlack(); }), 0);
    RunRealSeconds(1.f);
    fader->AutoFadeInOut(1.f, 3.f, false);
    // Only the second routine fades back: three seconds after it found the screen black.
    EXPECT_NEAR(FramesUntil([] { return Alpha() < 0.99f; }), 180, 3);
}

TEST_F(FadeTest, AFadeThatNeverTurnsBlackGivesUpAfterItsTimeOut) {
    FadeInOutController* fader = Fader();
    fader->fadeTimeOut = 2.f;
    fader->animator->speed = 0.f;  // the fade-in state stands still
    const int warnings = engine::Log::WarningCount();
    fader->AutoFadeInOut(1.f, 0.f, false);
    EXPECT_NEAR(FramesUntil([&] { return !fader->IsFading(); }), 120, 2);
    EXPECT_EQ(engine::Log::WarningCount(), warnings + 1);
    EXPECT_LT(Alpha(), 0.99f);
    EXPECT_TRUE(fader->animator->GetCurrentAnimatorStateInfo(0).IsName(FadeInOutController::kFadeOutState));
}

TEST_F(FadeTest, ManualFadeOutStartsOpaqueAndClearsInOneStepWhenShort) {
    FadeInOutController* fader = Fader();
    fader->StartFadingOut(0.01f, false, 0.f);
    EXPECT_EQ(Alpha(), 1.f);
    Frames(1);
    EXPECT_EQ(Alpha(), 0.f);

    // A second-long fade from black takes sixty frames.
    fader->StartFadingOut(1.f, true, 0.f);
    EXPECT_EQ(Alpha(), 1.f);
    EXPECT_NEAR(FramesUntil([] { return Alpha() == 0.f; }), 60, 1);
}

TEST_F(FadeTest, TheContinueTapAsksForAnInterstitialFromTheFirstOpenLevel) {
    auto requests = [] {
        int n = 0;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == "interstitial requested") {
                EXPECT_EQ(e["detail"]["forceAdmob"], true);
                EXPECT_EQ(e["detail"]["rewarded"], false);
                ++n;
            }
        return n;
    };
    for (int level : {0, 1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayerPrefsHandler::SetCurrentLevel(level);
        const int before = requests();
        Fader()->AutoFadeInOut(1.f, 1.f, true);
        ASSERT_TRUE(RunUntil([] { return Shown("TapToContinue"); }, 60 * 10));
        ASSERT_TRUE(Tap("TapToContinue"));
        EXPECT_EQ(requests() - before, level >= 1 ? 1 : 0);
        ASSERT_TRUE(RunUntil([] { return !FadeInOutController::IsLoadingPanelShown() && Alpha() == 0.f; }, 60 * 10));
    }
}
