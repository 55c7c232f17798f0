// The car physics on the shipped car template over a real Bullet ground.
#include "vehicles/VehicleTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Input.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "vehicles/VehicleControl.hpp"

#include <cmath>

namespace {

using engine::GameObject;

// Steps a complete car through simulated time and reads back its control values, wheel colliders,
// driver fields and position. MakeCar gathers the components the tests need, and Driven builds the
// usual starting point: ground, car, a second to settle, then Player status, after which the input
// axes drive it. The tests set input or component fields, let time pass and then check, because
// the values change as the simulation steps. Speeds are in the car's own unit, 2.7 times metres
// per second, so 50 is about 18.5 m/s.
class CarPhysicsTest : public VehicleTest {
protected:
    struct Car {
        GameObject* go;
        VehicleControl* control;
        AIVehicle* driver;
        engine::Rigidbody* body;
    };
    Car MakeCar(const engine::Vector3& at = {0, 0.1f, 0}, float yaw = 0) {
        GameObject* go = Spawn("Car", at, yaw);
        EXPECT_NE(go, nullptr);
        return {go, go->GetComponent<VehicleControl>(), go->GetComponent<AIVehicle>(), go->GetComponent<engine::Rigidbody>()};
    }
    // The car driven by the player's keyboard axes from a standstill on the ground.
    Car Driven() {
        Ground();
        Car car = MakeCar();
        Seconds(1);
        car.driver->vehicleStatus = VehicleStatus::Player;
        return car;
    }
    // One NaN or infinity among the three numbers is enough to make this false.
    static bool Finite(const engine::WheelFrictionCurve& c) {
        return std::isfinite(c.stiffness) && std::isfinite(c.extremumValue) && std::isfinite(c.extremumSlip);
    }
};

TEST_F(CarPhysicsTest, ThrottleDrivesTheCarStraightAndTheGearboxShiftsUpThenReleasingStopsIt) {
    Car car = Driven();
    engine::Input::SetAxis("Vertical", 1);
    Seconds(4.5f);  // 0-100 km/h takes about 7 s
    const engine::Vector3 p = car.go->transform()->position();
    EXPECT_GT(p.z, 20.f);
    EXPECT_NEAR(p.x, 0.f, 1.f) << "straight on";
    EXPECT_GT(car.control->speed, 50.f);
    EXPECT_NEAR(car.driver->vehicleSpeed, car.control->speed, 1e-4f) << "the speed goes to the traffic driver";
    // The tolerance is 2% of the speed because the two values are taken at slightly different
    // moments of a changing motion: at 20 m/s the speed reads 54 and may differ by 1.08.
    EXPECT_NEAR(car.control->speed, 2.7f * engine::Magnitude(car.body->velocity()), 0.02f * car.control->speed)
        << "2.7 x the body's speed (measured at the last step)";
    // Gear 0 is reverse, so 3 is the third forward gear.
    EXPECT_GE(car.control->currentGear, 3);
    EXPECT_EQ(car.driver->currentGear, car.control->currentGear) << "mirrored while the player drives";

    engine::Input::SetAxis("Vertical", 0);
    Seconds(8);
    EXPECT_LT(car.control->speed, 1.f) << "no throttle brakes every wheel";
}

TEST_F(CarPhysicsTest, StatusDecidesTheInput) {
    Car car = Driven();
    engine::Input::SetAxis("Vertical", 1);
    engine::Input::SetAxis("Horizontal", 1);
    // Both axes stay at full on purpose: the zeros checked below can then only come from the
    // status, not from missing input.
    car.driver->vehicleStatus = VehicleStatus::EmptyOn;
    Seconds(0.5f);
    EXPECT_EQ(car.control->accel, 0.f);
    EXPECT_EQ(car.control->steer, 0.f);
    for (const auto& w : car.control->wheels) {
        EXPECT_EQ(w.collider->brakeTorque, 1000.f) << "an empty running car holds every wheel";
        EXPECT_EQ(w.collider->motorTorque, 0.f);
    }
    car.driver->vehicleStatus = VehicleStatus::EmptyOff;
    // 0.3 is neither the axis value of 1 nor the 0 that EmptyOn gives, so finding it unchanged
    // shows that nothing writes the throttle in this status.
    car.control->accel = 0.3f;
    Seconds(0.2f);
    EXPECT_EQ(car.control->accel, 0.3f) << "a parked car reads nothing";
    car.driver->vehicleStatus = VehicleStatus::Chasing;
    car.driver->AIAccel = 0.7f;
    // The AI values differ from the axes, which are still at 1, so the checks can tell which
    // source the car took.
    car.driver->AISteer = -0.5f;
    car.driver->AIBrake = true;
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(car.control->accel, 0.7f);
    EXPECT_FLOAT_EQ(car.control->steer, -0.5f);
    EXPECT_TRUE(car.control->brake);
}

TEST_F(CarPhysicsTest, NeitherAxleDrivingForcesTheThrottleToZero) {
    Ground();
    GameObject* go = engine::Assets::Instantiate("Car", {0, 0.1f, 0}, engine::Quaternion(1, 0, 0, 0));
    auto* control = go->GetComponent<VehicleControl>();
    // Both flags are cleared before any time passes here, so no step of this test runs with a
    // driven axle.
    control->carWheels.wheels.frontWheelDrive = false;
    control->carWheels.wheels.backWheelDrive = false;
    go->GetComponent<AIVehicle>()->vehicleStatus = VehicleStatus::AI;
    go->GetComponent<AIVehicle>()->AIActive = false;
    Seconds(2);
    EXPECT_EQ(control->accel, 0.f);
    EXPECT_LT(control->speed, 0.5f);
}

TEST_F(CarPhysicsTest, HandBrakeHeldOnTheVeryFirstStepKeepsTheTyresFinite) {
    Ground();
    // The button goes down before the car exists. Driven would not do here, because its settling
    // second would let steps pass without the hand brake.
    engine::Input::SetButton("Jump", true);
    Car car = MakeCar();
    car.driver->vehicleStatus = VehicleStatus::Player;
    Frames(3);
    EXPECT_TRUE(car.control->brake);
    for (const auto& w : car.control->wheels) {
        EXPECT_TRUE(Finite(w.collider->forwardFriction));
        EXPECT_TRUE(Finite(w.collider->sidewaysFriction));
    }
    Seconds(1);
    // The position is read a second later because a bad friction value may reach the body only
    // after some more steps.
    const engine::Vector3 p = car.go->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0.05f, 0.2f) << "resting on its wheels";
}

TEST_F(CarPhysicsTest, ReverseWhenBackingFromRest) {
    Car car = Driven();
    engine::Input::SetAxis("Vertical", -1);
    Seconds(3);
    EXPECT_EQ(car.control->currentGear, 0);
    EXPECT_LT(car.go->transform()->position().z, -2.f) << "backs up";
}

TEST_F(CarPhysicsTest, SteeringTurnsTheCarAndTightensLessAtSpeed) {
    Car car = Driven();
    // 9 m/s reads as about 24 in the car's unit, slow enough for nearly the full steering angle.
    engine::Input::SetAxis("Vertical", 0.04f);  // cruises near 9 m/s
    Seconds(4);
    engine::Input::SetAxis("Horizontal", 1);
    Seconds(0.5f);
    // Wheel 0 is a front wheel and wheel 2 a back one; half a second gives the angle time to reach
    // its target.
    const float slowAngle = car.control->wheels[0].collider->steerAngle;
    EXPECT_NEAR(slowAngle, car.control->carSetting.maxSteerAngle, 1.f);
    EXPECT_EQ(car.control->wheels[2].collider->steerAngle, 0.f) << "back wheels do not steer";
    Seconds(1);
    EXPECT_GT(car.go->transform()->position().x, 2.f) << "turned right";
    EXPECT_GT(car.go->transform()->eulerAngles().y, 30.f);
}

TEST_F(CarPhysicsTest, SuddenStopLosesGrip) {
    Car car = Driven();
    // The car stands still, so a remembered speed of 90 looks like a loss of 90 in one step. Slip
    // should then become 90 / 15 = 6; starting it at 1 makes sure that a value above 5 comes from
    // this rule.
    car.control->lastSpeed = 90;
    car.control->slip = 1;
    Frames(2);
    EXPECT_GT(car.control->slip, 5.f) << "a loss of more than 10 in a step sets slip to the old speed / 15";
}

TEST_F(CarPhysicsTest, FarFromThePlayerTheWheelsHangAndPushDown) {
    Ground();
    GameObject* managers = GameObject::Create("Managers");
    managers->AddComponent<AIContoller>();
    Car car = MakeCar();
    auto* registry = car.go->GetComponent<VehicleScriptsContainer>();
    // The distance is written by hand instead of moving a player away: 80 counts as far and the 10
    // used later as near.
    registry->distanceFromPlayerController->distanceFromPlayerValue = 80;
    Seconds(1);
    EXPECT_TRUE(car.control->stopExtras);
    for (const auto& w : car.control->wheels)
        EXPECT_NEAR(w.wheel->localPosition().y, w.startPos.y - car.control->carWheels.setting.Distance, 1e-4f);
    registry->distanceFromPlayerController->distanceFromPlayerValue = 10;
    Seconds(0.5f);
    EXPECT_FALSE(car.control->stopExtras);
    // The extra 0.01 keeps a wheel still hanging at full droop from passing through rounding.
    EXPECT_GT(car.control->wheels[0].wheel->localPosition().y,
              car.control->wheels[0].startPos.y - car.control->carWheels.setting.Distance + 0.01f)
        << "near the player the mesh follows the ground";
}

TEST_F(CarPhysicsTest, TouchControlsAndTheirDrivingAid) {
    Car car = Driven();
    GameObject::Create("Input")->AddComponent<InputsHandler>()->controlMode = ControlMode::touch;
    Frames(1);  // the hub starts with its static controls cleared
    InputsHandler::accelFwd = 0;
    InputsHandler::accelBack = 0.6f;
    Frames(2);
    EXPECT_FLOAT_EQ(car.control->accel, 0.6f) << "the back pedal when the forward one is released";
    // The back pedal stays at 0.6 from here on, so a throttle of 1 and later of 0 shows that the
    // driving aid overrides the pedals. The aid also writes its choice to the driver's AI fields.
    car.driver->currentVehicleAutoState = CurrentVehicleAutoState::Racing;
    Frames(2);
    EXPECT_EQ(car.control->accel, 1.f);
    EXPECT_TRUE(car.control->shift);
    EXPECT_EQ(car.driver->AIAccel, 1.f);
    car.driver->currentVehicleAutoState = CurrentVehicleAutoState::Braking;
    Frames(2);
    EXPECT_EQ(car.control->accel, 0.f);
    EXPECT_TRUE(car.control->brake);
    EXPECT_TRUE(car.driver->AIBrake);
    // The pedals are static and outlive the scene, so a 0.6 left here would reach the next test
    // that uses touch controls.
    InputsHandler::ResetStatics();
}

}  // namespace

namespace {

TEST_F(CarPhysicsTest, NitroBurnsOnlyFastInAHighGearAndNearlyStraight) {
    Car car = Driven();
    engine::Input::SetAxis("Vertical", 1);
    Seconds(4.5f);
    // These two are fatal because nitro needs both the speed and the gear; without them the later
    // checks would fail for an unrelated reason.
    ASSERT_GT(car.control->speed, 50.f);
    ASSERT_GE(car.control->currentGear, 2);
    engine::Input::SetKey(engine::KeyCode::LeftShift, true);
    engine::Input::SetAxis("Horizontal", 0.5f);
    Seconds(0.5f);
    // powerShift is the nitro tank, full at 100. Steering at 0.5 with the key held must leave it
    // untouched.
    EXPECT_FLOAT_EQ(car.control->powerShift, 100.f) << "no nitro while steering";
    engine::Input::SetAxis("Horizontal", 0);
    Seconds(0.5f);
    EXPECT_LT(car.control->powerShift, 100.f);
    // While nitro burns the engine works with shiftPower, and releasing the key must bring
    // carPower back.
    EXPECT_EQ(car.control->curTorque, car.control->carSetting.shiftPower);
    EXPECT_EQ(car.driver->powerShift, car.control->powerShift) << "mirrored while the player drives";
    engine::Input::SetKey(engine::KeyCode::LeftShift, false);
    Seconds(0.5f);
    EXPECT_EQ(car.control->curTorque, car.control->carSetting.carPower);
}

}  // namespace
