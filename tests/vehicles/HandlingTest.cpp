// Each vehicle template on the flat test track handles as a player expects of its kind: a car
// does 0-100 km/h in 6 to 9 s, tops out near 180 and turns in a street's width at town speed, the
// player's car holds a full-lock turn at 80 km/h; a motorbike tops out near 190, a scooter and the
// cycle never reach 100, and all three turn tighter than a car at 30 km/h. Simulated seconds: the
// same on any machine.
#include "../../bench/HandlingTrial.hpp"

#include <gtest/gtest.h>

namespace {

TEST(HandlingTest, EachKindAcceleratesBrakesAndTurnsLikeItself) {
    struct Case {
        const char* vehicle;
        float fastest0to100, slowest0to100;  // -1, -1: never reaches 100
        float topLow, topHigh;               // km/h
        float circle30Max;                   // metres across at full lock, 30 km/h; 0: not held yet
        bool holdsTurnAt80;                  // a full-lock turn at 80 km/h stays a turn, not a spin
    } cases[] = {
        {"Car", 6.f, 9.f, 160.f, 200.f, 16.f, true},
        {"TrafficCar", 6.f, 9.f, 160.f, 200.f, 16.f, false},
        {"PoliceCar", 6.f, 9.f, 160.f, 200.f, 16.f, false},
        // Two-wheelers turn tighter than a car at town speed (their front tyre holds at full lock).
        {"Motorbike", 5.f, 10.f, 170.f, 200.f, 12.f, true},
        {"Scooter", -1.f, -1.f, 60.f, 90.f, 10.f, false},
        {"Cycle", -1.f, -1.f, 25.f, 45.f, 12.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        const handling::Result r = handling::Run(SKYLINE_ASSETS_DIR, c.vehicle);
        ASSERT_TRUE(r.built);
        if (c.fastest0to100 < 0) {
            EXPECT_LT(r.zeroTo100, 0.f) << "reached 100 km/h";
        } else {
            EXPECT_GE(r.zeroTo100, c.fastest0to100);
            EXPECT_LE(r.zeroTo100, c.slowest0to100);
            EXPECT_GT(r.stop100, 5.f);
            EXPECT_LT(r.stop100, 70.f) << "metres to stop from 100 km/h";
        }
        EXPECT_GE(r.topSpeed, c.topLow);
        EXPECT_LE(r.topSpeed, c.topHigh);
        EXPECT_GT(r.turnCircle30, 3.f);
        if (c.circle30Max > 0) {
            EXPECT_LT(r.turnCircle30, c.circle30Max);
        }
        if (c.holdsTurnAt80) {
            EXPECT_GT(r.turnCircle80, r.turnCircle30) << "a turn at speed is wider, never a spin";
            EXPECT_LT(r.turnCircle80, 250.f);
        }
    }
}

}  // namespace
