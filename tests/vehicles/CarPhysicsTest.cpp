// The car physics on the shipped car template over a real Bullet ground.
#include "vehicles/VehicleTestSupport.hpp"

#include "core/VehicleScriptsContainer.hpp"
#include "engine/Input.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/VehicleControl.hpp"

namespace {

using engine::GameObject;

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
};

TEST_F(CarPhysicsTest, ThrottleDrivesTheCarForwardAndTheGearboxShiftsUp) {
    Ground();
    Car car = MakeCar();
    Seconds(1);
    car.driver->vehicleStatus = VehicleStatus::Player;
    engine::Input::SetAxis("Vertical", 1);
    Seconds(6);
    const engine::Vector3 p = car.go->transform()->position();
    std::printf("pos %f %f %f speed %f gear %d rpm %f\n", p.x, p.y, p.z, car.control->speed, car.control->currentGear, car.control->motorRPM);
    EXPECT_GT(p.z, 20.f);
    EXPECT_NEAR(p.x, 0.f, 1.f);
    EXPECT_GT(car.control->speed, 50.f);
    EXPECT_GE(car.control->currentGear, 2);
}

}  // namespace
