// The pieces the car and the two-wheeler share: the gearbox, the engine, the driven wheel and
// the nitro tank.
#include "vehicles/VehicleTestSupport.hpp"

#include "engine/physics/WheelCollider.hpp"
#include "vehicles/VehicleDrive.hpp"

#include <cmath>
#include <limits>

namespace {

using vehicle_drive::Gearbox;

// Calls the shared drive functions directly with small hand-made numbers, so each rule can be
// checked without a whole car. Gear, engine speed, nitro tank and torque are local variables here
// that the functions change in place, which lets a test set up a state and read the result at
// once. The gearbox measures its waits in game time, so its tests must step the clock between
// shifts, while the other functions are checked call by call.
class DriveModelTest : public VehicleTest {};

TEST_F(DriveModelTest, ManualGearboxRunsReverseNeutralOneAndWaitsBetweenShifts) {
    const std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    // Neutral has no entry in the ratio table: gear 0 with neutral false is reverse, gear 0 with
    // neutral true is neutral, and gear 1 is the first forward ratio.
    int gear = 0;
    bool neutral = false;
    float delay = 0;
    Gearbox box{gears, false, gear, neutral, delay};
    Frames(1);
    box.ShiftUp();
    EXPECT_TRUE(neutral) << "reverse to neutral";
    EXPECT_EQ(gear, 0);
    box.ShiftUp();
    EXPECT_TRUE(neutral) << "a second press within 1 s is ignored";
    // Just over the 1 s hold that follows an up-shift; the 0.2 s used further down does the same
    // for the 0.1 s hold after a down-shift.
    Seconds(1.1f);
    box.ShiftUp();
    EXPECT_EQ(gear, 1);
    EXPECT_FALSE(neutral);
    box.ShiftDown();
    EXPECT_EQ(gear, 1) << "an up-shift holds every shift for 1 s";
    Seconds(1.1f);
    box.ShiftDown();
    EXPECT_EQ(gear, 0);
    EXPECT_TRUE(neutral) << "gear 1 down to neutral";
    box.ShiftDown();
    EXPECT_TRUE(neutral) << "blocked for 0.1 s after a down-shift";
    Seconds(0.2f);
    box.ShiftDown();
    EXPECT_FALSE(neutral) << "neutral down to reverse";
    Seconds(0.2f);
    box.ShiftDown();
    EXPECT_EQ(gear, 0) << "nothing below reverse";
    EXPECT_FALSE(neutral);
}

TEST_F(DriveModelTest, AutomaticGearboxStopsAtTheTopGear) {
    const std::vector<float> gears{-10, 9, 6};
    int gear = 0;
    bool neutral = false;
    float delay = 0;
    Gearbox box{gears, true, gear, neutral, delay};
    // Three ratios make index 2 the top gear. Five presses, each spaced past the 1 s hold, are
    // more than needed to get there, so the spare ones would run off the table if nothing stopped
    // them.
    for (int i = 0; i < 5; ++i) {
        box.ShiftUp();
        Seconds(1.1f);
    }
    EXPECT_EQ(gear, 2);
}

TEST_F(DriveModelTest, EngineSpeedIsCappedAndTheBandStaysInTheTable) {
    const std::vector<float> table{0.5f, 1.f};
    float rpm = 0;
    // Two samples are averaged: 0.05 x |1000 x 9| = 450 rpm, band 1 of 250-rpm bands.
    EXPECT_FLOAT_EQ(vehicle_drive::EngineTorque(rpm, 2000, 2, 9, 100, table, 250), 9 * 100 * 1.f);
    // The call also stores the new engine speed. 450 / 250 = 1.8 gives band 1, hence the factor 1
    // in the torque above.
    EXPECT_FLOAT_EQ(rpm, 450.f);
    // 5200 / 250 is band 20, far beyond a table of two entries.
    rpm = 6000;
    // Above 5500 the engine drops to 5200; the band clamps to the last entry.
    EXPECT_FLOAT_EQ(vehicle_drive::EngineTorque(rpm, 6000, 1, 1, 100, table, 250), 100.f);
    EXPECT_FLOAT_EQ(rpm, 5200.f);
    // Converting NaN to an integer is undefined in C++, so the band must be settled before any
    // such conversion. Band 0 holds 0.5, which gives 0.5 x 100 = 50.
    rpm = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(vehicle_drive::EngineTorque(rpm, 0, 0, 1, 100, table, 250), 50.f) << "a broken engine speed reads band 0";
    EXPECT_EQ(vehicle_drive::EngineTorque(rpm, 0, 0, 1, 100, {}, 250), 0.f) << "no table, no torque";
}

TEST_F(DriveModelTest, DrivenWheelTorqueByTheRules) {
    engine::GameObject* go = engine::GameObject::Create("Wheel");
    auto* wheel = go->AddComponent<engine::WheelCollider>();
    using L = vehicle_drive::DriveLimits;
    // As the rows show, the limits run: brake torque, hand brake, throttle, neutral, gear, speed,
    // forward limit, reverse limit, engine torque. Gear 0 is compared with the reverse limit of
    // 60, the forward gear with 220.
    const struct {
        const char* name;
        L limits;
        float motor, brakeAfter;
    } cases[] = {
        {"forward below the limit", {1000, false, 1, false, 1, 50, 220, 60, 400}, 0.9f * 100 + 400, 0},
        {"at the forward limit", {1000, false, 1, false, 1, 220, 220, 60, 400}, 0, 2000},
        {"reverse at its limit", {1000, false, 1, false, 0, 60, 220, 60, -400}, 0, 2000},
        {"hand brake", {1000, true, 1, false, 1, 10, 220, 60, 400}, 0, 0},
        {"no throttle", {1000, false, 0, false, 1, 10, 220, 60, 400}, 0, 0},
        {"neutral", {1000, false, 1, true, 0, 10, 220, 60, 400}, 0, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one wheel, so both torques are reset each time. The old 100 matters:
        // below the limit the wheel keeps 0.9 of it and adds 400, giving 490.
        wheel->motorTorque = 100;
        wheel->brakeTorque = 0;
        vehicle_drive::DriveWheel(*wheel, c.limits);
        EXPECT_FLOAT_EQ(wheel->motorTorque, c.motor);
        EXPECT_FLOAT_EQ(wheel->brakeTorque, c.brakeAfter);
    }
}

TEST_F(DriveModelTest, NitroDrainsDisarmsOnAnEmptyTankAndRearmsPastTwenty) {
    float tank = 1, torque = 100;
    bool armed = true;
    vehicle_drive::Nitro n{tank, armed, torque, nullptr};
    EXPECT_TRUE(vehicle_drive::NitroStep(n, true, 1, 120, 150, nullptr, nullptr, 0.02f));
    EXPECT_FLOAT_EQ(tank, 0.8f);
    EXPECT_EQ(torque, 150.f);
    tank = 0;
    vehicle_drive::NitroStep(n, true, 1, 120, 150, nullptr, nullptr, 0.02f);
    EXPECT_FALSE(armed) << "an empty tank disarms";
    EXPECT_EQ(torque, 120.f);
    // Exactly 20 does not rearm, and the refill of 0.1 comes after that check. The tank therefore
    // ends this step at 20.1 still disarmed, and only the next step arms it.
    tank = 20;
    vehicle_drive::NitroStep(n, false, 1, 120, 150, nullptr, nullptr, 0.02f);
    EXPECT_FALSE(armed) << "20 is not enough";
    EXPECT_FLOAT_EQ(tank, 20.1f);
    vehicle_drive::NitroStep(n, false, 1, 120, 150, nullptr, nullptr, 0.02f);
    EXPECT_TRUE(armed);
}

TEST_F(DriveModelTest, MoveTowardLandsExactlyAndBlendClamps) {
    // A full step would overshoot to 1.05, so the result must be the target itself, which is why
    // the comparison is exact.
    EXPECT_EQ(vehicle_drive::MoveToward(0.95f, 1.f, 0.1f), 1.f);
    EXPECT_FLOAT_EQ(vehicle_drive::MoveToward(0, 1, 0.1f), 0.1f);
    EXPECT_FLOAT_EQ(vehicle_drive::MoveToward(0, -1, 0.1f), -0.1f);
    // Unclamped factors of 2 and -1 would give 20 and -10.
    EXPECT_FLOAT_EQ(vehicle_drive::Blend(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(vehicle_drive::Blend(0, 10, -1), 0);
}

}  // namespace
