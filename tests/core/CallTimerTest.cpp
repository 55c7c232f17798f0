// The incoming-call timer in the gameplay scene: when the phone rings, and when it must not.
#include "GameFlowTestSupport.hpp"

#include "core/base/GameStateController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/Report.hpp"
#include "engine/ui/Text.hpp"

class CallTimerTest : public GameFlowTest {};

// One case per seed, each a city of its own: run apart, they share the machine's cores.
class CallTimerSeedTest : public CallTimerTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(CallTimerSeedTest, FirstCallRingsAfterItsDelayInTheOpenWorld) {
    {
        const uint64_t seed = GetParam();
        SCOPED_TRACE("seed " + std::to_string(seed));
        NextCase();
        engine::Random::InitState(seed);
        SeedLevels(1, 2);
        StartGamePlay();
        ASSERT_EQ(LevelsInScene(), std::vector<std::string>{"GenericLevel"});
        CallReceiverController* timer = Timer();
        ASSERT_NE(timer, nullptr);
        const float delay = timer->timeDelayToStartCall;
        EXPECT_GE(delay, 30.f);
        EXPECT_LE(delay, 90.f);
        EXPECT_TRUE(timer->canReceiveCall);

        ASSERT_TRUE(RunUntil([] { return CallState() == "ringing"; }, 60 * 100));
        // Counted in game time from the start-up, less the frames the level took to appear.
        EXPECT_GE(engine::Time::time(), delay);
        EXPECT_LE(engine::Time::time(), delay + 0.1f);
        EXPECT_FALSE(timer->canReceiveCall);
        EXPECT_TRUE(Shown("IncomingCallPanel"));
        EXPECT_TRUE(Shown("AcceptCallButton"));

        // Rings once, then stays off until armed again.
        RunGameSeconds(150.f);
        EXPECT_EQ(Noted("call ringing"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CallTimerSeedTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

TEST_F(CallTimerTest, RejectingReArmsTheNextCallForSixtyToOneHundredTwentySeconds) {
    SeedLevels(1, 2);
    StartGamePlay();
    ASSERT_TRUE(RunUntil([] { return CallState() == "ringing"; }, 60 * 100));
    ASSERT_TRUE(Tap("RejectCallButton"));
    // The incoming-call panel scales out over 0.8 s first.
    EXPECT_EQ(CallState(), "ringing");
    ASSERT_TRUE(RunUntil([] { return CallState() == "rejected"; }, 60));
    CallReceiverController* timer = Timer();
    EXPECT_EQ(CallState(), "rejected");
    EXPECT_TRUE(timer->canReceiveCall);
    const float delay = timer->timeDelayToStartCall;
    EXPECT_GE(delay, 60.f);
    EXPECT_LE(delay, 120.f);
    EXPECT_FALSE(Shown("IncomingCallPanel"));

    const float rejectedAt = engine::Time::time();

    // The phone stays out on its dial pad, seen while the map's panels wait for it, until the
    // player puts it away as he would: the phone button opens its apps, then Put away.
    auto mapTakesTaps = [] {
        bool on = true;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == "map interaction") on = e["detail"]["on"].get<bool>();
        return on;
    };
    ASSERT_TRUE(RunGameSeconds(1.f));
    EXPECT_TRUE(Shown("PhoneInterface")) << "the phone is out but hidden";
    EXPECT_TRUE(Shown("PhoneKeyPadPanel"));
    EXPECT_TRUE(GameStateController::Instance()->isUsingMobilePhone);
    EXPECT_FALSE(mapTakesTaps());
    ASSERT_TRUE(Tap("PhoneButton"));
    EXPECT_TRUE(Shown("AppsDrawer"));
    ASSERT_TRUE(Tap("PutPhoneAwayButton"));
    ASSERT_TRUE(RunGameSeconds(1.f));
    EXPECT_FALSE(Shown("PhoneInterface"));
    EXPECT_FALSE(GameStateController::Instance()->isUsingMobilePhone);
    EXPECT_TRUE(mapTakesTaps());

    ASSERT_TRUE(RunUntil([] { return CallState() == "ringing"; }, 60 * 130));
    EXPECT_NEAR(engine::Time::time() - rejectedAt, delay, 0.1f);
    EXPECT_TRUE(Shown("IncomingCallPanel"));
}

TEST_F(CallTimerTest, AirplaneModeShowsTheHintInsteadAndHoldsTheCall) {
    SeedLevels(1, 2);
    StartGamePlay();
    CallReceiverController* timer = Timer();
    timer->airplaneModeFlag = true;
    const float delay = timer->timeDelayToStartCall;
    ASSERT_TRUE(RunUntil([] { return Shown("AirplaneModeHint"); }, 60 * 100));
    EXPECT_NEAR(engine::Time::time(), delay, 0.1f);
    EXPECT_TRUE(timer->canReceiveCall);  // still armed: the check comes back every delay

    UIObjectsContainer::Instance()->turnAirPlaneModeOffText->gameObject()->SetActive(false);
    ASSERT_TRUE(RunUntil([] { return Shown("AirplaneModeHint"); }, 60 * 100));
    EXPECT_NEAR(engine::Time::time(), 2 * delay, 0.2f);
    EXPECT_EQ(Noted("call ringing"), 0);

    // Off again: the call rings after the next full delay.
    timer->airplaneModeFlag = false;
    const float offAt = engine::Time::time();
    ASSERT_TRUE(RunUntil([] { return CallState() == "ringing"; }, 60 * 100));
    EXPECT_NEAR(engine::Time::time() - offAt, delay, 0.1f);
}

TEST_F(CallTimerTest, NoCallOutsideTheOpenWorldOrWithoutMissionsLeft) {
    struct Case {
        const char* what;
        int current, unlocked;
        const char* level;
    };
    const Case cases[] = {
        {"fresh install: the opening story level", 0, 1, "Level0"},
        {"all five missions done", 5, 6, "GenericLevel"},
        {"far beyond the last mission", 9, 12, "GenericLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        SeedLevels(c.current, c.unlocked);
        StartGamePlay();
        EXPECT_EQ(LevelsInScene(), std::vector<std::string>{c.level});
        RunGameSeconds(130.f);
        EXPECT_FALSE(Timer()->canReceiveCall);
        EXPECT_EQ(Noted("call ringing"), 0);
    }
}

TEST_F(CallTimerTest, AMissionLevelSwitchesTheTimerOff) {
    SeedLevels(1, 2);
    StartGamePlay();
    CallReceiverController* timer = Timer();
    Flow()->DestroyIntancedLevel();
    Frames(1);
    ASSERT_TRUE(Flow()->LoadLevelFromResourcesAndInstantiate("Level1"));
    ASSERT_TRUE(RunUntil([] { return LevelsInScene() == std::vector<std::string>{"Level1"}; }, 10));
    Frames(1);
    EXPECT_FALSE(timer->canReceiveCall);
    // Re-arming inside a mission does not ring either: the next frame switches it off.
    timer->StartCounterToReceiveCall(1.f, 1.f);
    RunGameSeconds(5.f);
    EXPECT_FALSE(timer->canReceiveCall);
    EXPECT_EQ(Noted("call ringing"), 0);
}
