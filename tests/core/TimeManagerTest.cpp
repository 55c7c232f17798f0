/*
 * Checks the time scale that TimeManager sets frame by frame, with GameStateController holding the
 * flags shared with it: the pause, which a test sets, and the slow-motion mark, which the tests
 * read back. A test asks for an effect or sets a field, runs a known number of frames and compares
 * the scale. Sixty frames make one second of real time and recovery gains 1/length per real
 * second, so the expected values follow from frame counts.
 */
#include "CoreTestSupport.hpp"

#include "core/base/GameStateController.hpp"
#include "core/base/TimeManager.hpp"
#include "engine/Time.hpp"

namespace {

using engine::GameObject;

class TimeManagerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        state = GameObject::Create("State")->AddComponent<GameStateController>();
        manager = GameObject::Create("Time")->AddComponent<TimeManager>();
        Frames(1);
    }
    static float Scale() { return engine::Time::timeScale(); }

    GameStateController* state = nullptr;
    TimeManager* manager = nullptr;
};

TEST_F(TimeManagerTest, SlowMotionDropsAtOnceAndRecoversLinearlyInRealTime) {
    manager->DoSlowmotion(2);
    EXPECT_FLOAT_EQ(Scale(), 0.05f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.05f * 0.02f);
    EXPECT_TRUE(state->IsInSlowMotionEffect);
    Frames(60);  // 1 s of real time
    EXPECT_NEAR(Scale(), 0.55f, 1e-4f);
    EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.55f * 0.02f, 1e-6f);
    EXPECT_TRUE(state->IsInSlowMotionEffect);
    // Recovery starts at 0.05 and gains 1/120 a frame: 113 frames give about 0.992, and the 114th
    // reaches 1.
    Frames(53);
    EXPECT_LT(Scale(), 1.f);
    Frames(1);  // 1.9 s
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    EXPECT_FALSE(state->IsInSlowMotionEffect);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
}

TEST_F(TimeManagerTest, TargetCapsAnyScaleAtOnce) {
    manager->targetFrameRateAfterSlowMotion = 0.25f;
    engine::Time::SetTimeScale(1);
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(), 0.25f);
    // An effect recovers to the cap, not beyond.
    manager->DoSlowmotion(1);
    // The climb from 0.05 to 0.25 needs about 12 frames at this length, so 120 would show an
    // overshoot.
    Frames(120);
    EXPECT_FLOAT_EQ(Scale(), 0.25f);
}

TEST_F(TimeManagerTest, PauseHoldsTimeAtZeroThenClimbsFromZero) {
    state->IsTimeScalePaused = true;
    Frames(30);
    EXPECT_FLOAT_EQ(Scale(), 0.f);
    // The fixed step keeps its full length during a pause instead of being scaled down to zero.
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    const float gameTime = engine::Time::time();
    manager->DoSlowmotion(2);  // an effect does not break the pause
    Frames(30);
    EXPECT_FLOAT_EQ(Scale(), 0.f);
    EXPECT_FLOAT_EQ(engine::Time::time(), gameTime) << "game time stands still";

    state->IsTimeScalePaused = false;
    Frames(6);  // 0.1 s at the rate of the last length (2 s)
    EXPECT_NEAR(Scale(), 0.05f, 1e-4f);
}

TEST_F(TimeManagerTest, DelayedSlowMotionWaitsInGameTime) {
    manager->DoSlowmotionWithDelay(0.2f, 1);
    EXPECT_FLOAT_EQ(manager->slowdownLength, 1.f) << "the length is stored at once";
    Frames(11);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    int waited = 11;
    // The drop to 0.05 ends the wait, and the limit of 20 keeps a missing effect from looping
    // forever.
    while (Scale() > 0.5f && waited < 20) {
        Frames(1);
        ++waited;
    }
    EXPECT_NEAR(waited, 12, 1) << "0.2 s of game time";
    EXPECT_TRUE(state->IsInSlowMotionEffect);
    // Recovery over 0.95 s of real time: 57 frames.
    int recovering = 0;
    while (Scale() < 1.f && recovering < 100) {
        Frames(1);
        ++recovering;
    }
    EXPECT_NEAR(recovering, 57, 1);
}

}  // namespace
