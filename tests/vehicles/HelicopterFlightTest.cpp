// The shipped helicopter on a real ground: parked and kinematic on its skids, lifting off on the
// up axis, climbing gently when flown forward alone, tilting into the inputs and levelling out,
// its gravity back only when nobody flies it, and the heavy hit that smokes it and leaves its
// wreck 2.688834 m lower four seconds later.
#include "vehicles/VehicleTestSupport.hpp"

#include "engine/Input.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "vehicles/HelicopterControls.hpp"
#include "weapons/OstrevoObjectPool.hpp"

#include <cmath>

namespace {

using engine::GameObject;

// Brings an angle from 0..360 into -180..180, so that a tilt to the other side compares by its
// sign: 340 becomes -20, while 20 stays 20.
float Signed(float degrees) { return degrees > 180.f ? degrees - 360.f : degrees; }

// Every test starts from a helicopter that has stood on the ground for a second. A test boards it
// by setting vehicleStatus to Player and flies it through the input axes; setting EmptyOn leaves
// it pilotless.
class HelicopterFlightTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        Ground();
        heli = Spawn("Helicopter", {0, 0.05f, 0});
        // A fatal failure here makes gtest skip the test body, so no test runs on a missing
        // helicopter.
        ASSERT_NE(heli, nullptr);
        controls = heli->GetComponent<HelicopterControls>();
        body = controls->rb.get();
        ASSERT_NE(body, nullptr);
        Seconds(1);
    }
    void TearDown() override {
        // The axes are global and keep their last value, so a test that ends with one held would
        // steer the helicopter of the next.
        engine::Input::ResetAll();
        VehicleTest::TearDown();
    }
    // Up to `metres` above the ground on the up axis alone, then hovering.
    void LiftTo(float metres) {
        // Needs vehicleStatus set to Player beforehand. The loop steps one frame at a time and
        // gives up after 600, about 10 s at 60 frames a second, so a helicopter that never rises
        // fails the test's later checks instead of hanging it.
        engine::Input::SetAxis("UpDown", 1);
        for (int i = 0; i < 600 && heli->transform()->position().y < metres; ++i) Frames(1);
        engine::Input::SetAxis("UpDown", 0);
        // The second without input lets the climb die away, so callers start from a hover at or
        // above the height they asked for.
        Seconds(1);
    }
    GameObject* heli = nullptr;
    HelicopterControls* controls = nullptr;
    engine::Rigidbody* body = nullptr;
};

TEST_F(HelicopterFlightTest, ParkedOnItsSkidsItIsKinematicAndTheUpAxisLiftsItOff) {
    controls->vehicleStatus = VehicleStatus::Player;
    Seconds(0.5f);
    EXPECT_TRUE(controls->isGrounded);
    EXPECT_TRUE(body->isKinematic) << "within 0.15 m of the ground with no vertical input";
    // Forward is held while still parked. The helicopter was spawned at x = z = 0, so its
    // coordinates below are the distance it has moved.
    engine::Input::SetAxis("Vertical", 1);
    Seconds(1);
    EXPECT_LT(std::abs(heli->transform()->position().x) + std::abs(heli->transform()->position().z), 0.01f)
        << "on the ground the axes do not move it";

    // Forward is released first, so the lift-off that follows comes from the up axis alone.
    engine::Input::SetAxis("Vertical", 0);
    engine::Input::SetAxis("UpDown", 1);
    Seconds(2);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(controls->isGrounded);
    EXPECT_FALSE(body->useGravity) << "in the air only the flight moves it";
    EXPECT_GT(heli->transform()->position().y, 5.f);
}

TEST_F(HelicopterFlightTest, ForwardAloneClimbsAtAFifthOfItAndTiltsTwentyDegreesThenLevels) {
    controls->vehicleStatus = VehicleStatus::Player;
    LiftTo(20);
    ASSERT_FALSE(controls->isGrounded);
    EXPECT_NEAR(body->velocity().y, 0.f, 0.05f) << "hovering";

    engine::Input::SetAxis("Vertical", 1);
    Seconds(3);
    // UpDown is back at 0 after LiftTo, so this climb value comes from the forward input alone.
    EXPECT_FLOAT_EQ(controls->upDown, 0.225f);
    const engine::Vector3 v = body->velocity();
    // Taking both ground axes together makes the climb ratio independent of the heading. With a
    // direction of 1 forward and 0.225 up, its length is about 1.025, so 12 m/s splits into about
    // 11.7 forward and 2.6 up.
    const float horizontal = std::hypot(v.x, v.z);
    EXPECT_NEAR(v.y / horizontal, 0.225f, 0.01f) << "climbs at 0.225 of the forward move";
    // 600 x 0.02 s: 12 m/s along the normalised direction.
    EXPECT_NEAR(engine::Magnitude(v), 12.f, 0.2f);
    EXPECT_NEAR(Signed(engine::EulerAngles(controls->targetRotation).x), 20.f, 0.01f) << "nose down";
    // The target tilt is checked to 0.01 degrees, but the body itself only has to have come within
    // half a degree of it after the three seconds.
    EXPECT_NEAR(Signed(engine::EulerAngles(heli->transform()->rotation()).x), 20.f, 0.5f);

    // Forward goes back to 0 before the sideways axis is pressed, so the roll is measured without
    // a forward move mixed in.
    engine::Input::SetAxis("Vertical", 0);
    engine::Input::SetAxis("Horizontal", 1);
    Seconds(2);
    EXPECT_NEAR(Signed(engine::EulerAngles(controls->targetRotation).z), -20.f, 0.01f) << "rolls into a sideways move";

    engine::Input::SetAxis("Horizontal", 0);
    Seconds(2);
    const engine::Vector3 level = engine::EulerAngles(heli->transform()->rotation());
    EXPECT_NEAR(Signed(level.x), 0.f, 0.5f);
    EXPECT_NEAR(Signed(level.z), 0.f, 0.5f);
    EXPECT_LT(engine::Magnitude(body->velocity()), 0.5f) << "releasing the inputs stops it";
}

TEST_F(HelicopterFlightTest, LeftInTheAirItHangsLevelUntilItsGravityIsCalledAndAPilotKeepsItOff) {
    controls->vehicleStatus = VehicleStatus::Player;
    LiftTo(15);
    // Taken after the hover has settled, as the height the abandoned helicopter must keep.
    const float y = heli->transform()->position().y;

    // A pilot back on board: the late call must not drop it.
    controls->SetGravity();
    EXPECT_FALSE(body->useGravity);

    // With the pilot gone the flight must still hold it up: gravity stays off until SetGravity is
    // called again, and this time the call takes effect because nobody flies.
    controls->vehicleStatus = VehicleStatus::EmptyOn;
    Seconds(2);
    EXPECT_NEAR(heli->transform()->position().y, y, 0.3f) << "abandoned, it hangs where it was";
    controls->SetGravity();
    EXPECT_TRUE(body->useGravity);
    // A free fall from about 15 m takes under 2 s at ordinary gravity, so four seconds leave time
    // to land and be seen as grounded.
    Seconds(4);
    EXPECT_TRUE(controls->isGrounded) << "it fell to the ground";
}

TEST_F(HelicopterFlightTest, AHeavyHitSmokesItAndFourSecondsLaterItsWreckBlastsLower) {
    auto* pool = GameObject::Create("Pool")->AddComponent<OstrevoObjectPool>();
    // The wreck sits at index 73, so the registry needs 74 entries; the others stay blank. The
    // entry is filled in before LiftTo steps the first frame.
    pool->objRegistry.resize(74);
    pool->objRegistry[73].prefabNameString = "HelicopterWreck";
    pool->objRegistry[73].poolSize = 1;
    controls->vehicleStatus = VehicleStatus::Player;
    LiftTo(12);
    // It is flown up with a pilot and then abandoned, so it hangs in place during the countdown
    // instead of dropping away.
    controls->vehicleStatus = VehicleStatus::EmptyOn;
    controls->healthSystem->CurrentHp = 80;

    // From 80 HP one hit of 60 has to pass two smoke stages at once and stop short of the third.
    controls->Hit(60.f, false, nullptr, {0, 0, 0});
    EXPECT_TRUE(controls->smokeObjectList[0]->activeSelf());
    EXPECT_TRUE(controls->smokeObjectList[1]->activeSelf()) << "both stages in one call";
    EXPECT_FALSE(controls->smokeObjectList[2]->activeSelf());
    // At 60 frames a second the four seconds end at frame 240. Frame 230 (3.83 s) lies before that
    // and frame 245 (4.08 s) after it, which brackets the moment of the blast.
    Frames(230);
    EXPECT_TRUE(heli->activeSelf()) << "still counting down";
    Frames(15);
    EXPECT_FALSE(heli->activeSelf());
    EXPECT_TRUE(controls->isVehicleDestroyedEventSent);
    const engine::Vector3 at = heli->transform()->position();  // where it was switched off
    GameObject* wreck = controls->runtimeDestroyedObject.get();
    ASSERT_NE(wreck, nullptr);
    EXPECT_TRUE(wreck->activeSelf());
    // Compared with where the helicopter ended, not with the height it was lifted to, so a small
    // drift in the hover does not matter.
    EXPECT_NEAR(wreck->transform()->position().y, at.y - 2.688834f, 1e-3f);
    EXPECT_NEAR(wreck->transform()->position().x, at.x, 1e-3f);
    EXPECT_EQ(Count("helicopter wrecked"), 1);
}

}  // namespace
