// The two-wheeler physics on the shipped motorbike template over a real Bullet ground.
#include "vehicles/VehicleTestSupport.hpp"

#include "engine/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeControl.hpp"

#include <cmath>

namespace {

using engine::GameObject;

class BikePhysicsTest : public VehicleTest {
protected:
    // Plain pointers to a spawned object and two of its components; the struct owns none of them.
    struct Bike {
        GameObject* go;
        BikeControl* control;
        AIVehicle* driver;
    };
    // The ground comes first, then the bike 0.1 m up, then a second of simulation to let the
    // suspension settle. Only after that does the status become Player, so each test starts from a
    // bike at rest.
    Bike Ridden(const std::string& name = "Motorbike") {
        Ground();
        GameObject* go = Spawn(name, {0, 0.1f, 0});
        EXPECT_NE(go, nullptr);
        Bike bike{go, go->GetComponent<BikeControl>(), go->GetComponent<AIVehicle>()};
        Seconds(1);
        bike.driver->vehicleStatus = VehicleStatus::Player;
        return bike;
    }
    // Signed roll in degrees. Euler angles run from 0 to 360, so a tilt of 350 becomes -10 and can
    // be compared with a value near 0.
    static float Roll(GameObject* go) {
        const float z = go->transform()->eulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

TEST_F(BikePhysicsTest, GeneratedWheelsSitOnTheMidPlaneWithTheirOwnTyres) {
    Bike bike = Ridden();
    ASSERT_EQ(bike.control->GetWheelColliders().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        engine::WheelCollider* c = bike.control->wheels[i].collider.get();
        ASSERT_NE(c, nullptr);
        // Any sideways offset would put the tyre beside the bike's mid-plane, so the match is
        // exact.
        EXPECT_EQ(c->transform()->localPosition().x, 0.f);
        EXPECT_EQ(c->transform()->parent(), bike.go->transform());
        EXPECT_EQ(c->suspensionSpring.spring, bike.control->bikeSetting.springs);
    }
    EXPECT_FLOAT_EQ(bike.control->wheels[0].collider->sidewaysFriction.extremumSlip, 0.2f);
    // Wheel 0 is the front one and wheel 1 the rear one.
    EXPECT_FALSE(bike.control->wheels[0].drive);
    EXPECT_TRUE(bike.control->wheels[1].drive) << "rear-wheel drive";
}

// Two angles are told apart here: MotorRotation is the lean given to the visible body, Roll is the
// tilt of the physics body, which has to stay near 0 even while the bike turns.
TEST_F(BikePhysicsTest, RidesUprightLeansIntoTurnsAtSpeedOnly) {
    Bike bike = Ridden();
    engine::Input::SetAxis("Horizontal", 1);
    Seconds(0.5f);
    EXPECT_NEAR(bike.control->MotorRotation, 0.f, 0.5f) << "no lean at a standstill";
    engine::Input::SetAxis("Horizontal", 0);
    engine::Input::SetAxis("Vertical", 1);
    Seconds(4);
    EXPECT_GT(bike.go->transform()->position().z, 15.f);
    EXPECT_NEAR(Roll(bike.go), 0.f, 1.f) << "the body is held upright";
    engine::Input::SetAxis("Horizontal", 0.5f);
    Seconds(0.5f);
    EXPECT_GT(std::abs(bike.control->MotorRotation), 1.f) << "the visible body leans";
    EXPECT_NEAR(Roll(bike.go), 0.f, 1.f);
    const engine::Quaternion lean = bike.control->bikeSetting.MainBody->localRotation();
    // Subtracts 360 only when the angle is over 180, so 350 counts as a 10 degree lean and 0.5
    // does not pass as one.
    EXPECT_GT(std::abs(engine::EulerAngles(lean).z - 360.f * (engine::EulerAngles(lean).z > 180)), 1.f);
}

TEST_F(BikePhysicsTest, NitroLiftsTheFrontAndTheWheelieFallsBack) {
    Bike bike = Ridden();
    engine::Input::SetAxis("Vertical", 1);
    // A long run-up, because the nitro part needs speed and a higher gear; the two asserts below
    // confirm both before the key is pressed.
    Seconds(10);
    ASSERT_GT(bike.control->speed, 50.f);
    ASSERT_GE(bike.control->currentGear, 2);
    engine::Input::SetKey(engine::KeyCode::LeftShift, true);
    Seconds(1);
    EXPECT_TRUE(bike.control->shifting);
    EXPECT_GT(bike.control->Wheelie, 5.f);
    // The one degree of slack allows for the lift added within a frame.
    EXPECT_LE(bike.control->Wheelie, bike.control->bikeSetting.maxWheelie + 1.f) << "capped each frame";
    engine::Input::SetKey(engine::KeyCode::LeftShift, false);
    Seconds(1);
    // Exactly 0, so the fall has to stop at the ground position and not run below it.
    EXPECT_EQ(bike.control->Wheelie, 0.f) << "falls back at 2.6 x speedWheelie a second";
}

TEST_F(BikePhysicsTest, CrashTurnsTheWheelsIntoPlainCollidersUntilRecovered) {
    Bike bike = Ridden();
    bike.control->Crashed();
    Frames(3);
    auto* body = bike.go->GetComponent<engine::Rigidbody>();
    EXPECT_EQ(body->constraints, engine::RigidbodyConstraints::None);
    // The two kinds of collider swap roles: the simulated wheel goes off and the plain collider on
    // the wheel's own object comes on, so a fallen bike can lie on its wheels.
    for (const auto& w : bike.control->wheels) {
        EXPECT_FALSE(w.collider->enabled());
        EXPECT_TRUE(w.wheel->gameObject()->GetComponent<engine::Collider>()->enabled());
    }
    // Full throttle is held on purpose, to show that the crash blocks it.
    engine::Input::SetAxis("Vertical", 1);
    Frames(3);
    EXPECT_EQ(bike.control->accel, 0.f) << "the keyboard does not drive a crashed bike";
    bike.control->RecoverFromCrash();
    Frames(3);
    EXPECT_TRUE(bike.control->wheels[1].collider->enabled());
    // Freezing Z again is what stops the bike from tipping over; a crash lifts that constraint.
    EXPECT_EQ(body->constraints, engine::RigidbodyConstraints::FreezeRotationZ);
}

TEST_F(BikePhysicsTest, ScooterAndCycleRideOnTheSameController) {
    for (const char* name : {"Scooter", "Cycle"}) {
        SCOPED_TRACE(name);
        // SetUp runs once per test, not once per loop pass, so the world is reset and the asset
        // root set again for each vehicle.
        engine::Runtime::Get().Reset();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/../../assets"));
        Bike bike = Ridden(name);
        engine::Input::SetAxis("Vertical", 1);
        Seconds(3);
        EXPECT_GT(bike.go->transform()->position().z, 5.f);
        EXPECT_NEAR(Roll(bike.go), 0.f, 1.f);
        // Releases the throttle so that the next vehicle settles without input.
        engine::Input::SetAxis("Vertical", 0);
    }
}

}  // namespace
namespace {

TEST_F(BikePhysicsTest, ALiftedBikeStandsUpInTwoSecondsAndRidesAgain) {
    Bike bike = Ridden();
    bike.control->Crashed();
    // Nobody is riding during the fall and the lift; the status goes back to Player before the
    // last ride.
    bike.driver->vehicleStatus = VehicleStatus::EmptyOn;
    auto* body = bike.go->GetComponent<engine::Rigidbody>();
    // A single kick about the long axis, strong enough to tip the bike past 45 degrees now that
    // its roll is free.
    body->AddTorque({0, 0, 400}, engine::ForceMode::Impulse);
    Seconds(2);
    ASSERT_GT(std::abs(Roll(bike.go)), 45.f) << "fallen over";
    auto* damage = bike.go->GetComponent<AIVehicleAdvanceController>();
    damage->LiftCrashedVehicle();
    EXPECT_FALSE(damage->canPickVehicle);
    // Kinematic during the lift, so gravity and contacts can't work against the movement.
    EXPECT_TRUE(body->isKinematic);
    Seconds(1);
    EXPECT_TRUE(bike.control->crash) << "still being lifted";
    // 2.5 s in all, half a second past the two-second lift.
    Seconds(1.5f);
    EXPECT_TRUE(damage->canPickVehicle);
    EXPECT_FALSE(bike.control->crash);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_NEAR(Roll(bike.go), 0.f, 2.f);
    bike.driver->vehicleStatus = VehicleStatus::Player;
    engine::Input::SetAxis("Vertical", 1);
    Seconds(3);
    EXPECT_GT(engine::Magnitude(bike.go->transform()->position()), 5.f) << "rides off";
    // An upper bound, because a bike flung away when physics takes over again would also pass the
    // distance check.
    EXPECT_LT(bike.control->speed, 60.f);
    EXPECT_NEAR(Roll(bike.go), 0.f, 1.f);
}

}  // namespace
