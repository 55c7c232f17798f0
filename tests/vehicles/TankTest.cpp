// The shipped tank on a real ground: its turret turns on its hinge toward where the camera looks
// and the barrel follows the view while the player drives it (and only then); its tracks scroll
// with its speed, the other way in reverse, not at all standing.
#include "vehicles/VehicleTestSupport.hpp"

#include "engine/Input.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/TankBarrelController.hpp"
#include "vehicles/TankBeltController.hpp"
#include "vehicles/VehicleControl.hpp"

#include <cmath>

namespace {

using engine::GameObject;

// Puts the tank and a camera tagged "MainCamera" on a ground, then steers the scene through three
// inputs: the camera's pose, the driver's vehicleStatus and the "Vertical" axis. SetUp builds the
// scene and lets it settle for half a second, so each test starts from a resting tank. One test
// reads the aim back from the gun and barrel transforms and from steerInput, the other reads the
// track's scroll from its material's texture offset. The axes are global and keep their value
// until set again, which is why TearDown clears them.
class TankTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        Ground();
        camera = GameObject::Create("MainCamera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        camera->transform()->SetPosition({0, 4, -8});
        tank = Spawn("Tank", {0, 0.1f, 0});
        ASSERT_NE(tank, nullptr);
        barrel = tank->GetComponent<TankBarrelController>();
        ASSERT_NE(barrel, nullptr);
        driver = tank->GetComponent<AIVehicle>();
        Seconds(0.5f);
    }
    void TearDown() override {
        engine::Input::ResetAll();
        VehicleTest::TearDown();
    }
    // Degrees from the hull's forward to the turret's, on the ground plane (right positive).
    float TurretYaw() const {
        // Both directions are flattened first, so a hull tilted on its suspension does not count
        // as yaw.
        return engine::SignedAngle(engine::ProjectOnPlane(tank->transform()->forward(), engine::Vec3::up),
                                   engine::ProjectOnPlane(barrel->mainGun->forward(), engine::Vec3::up), engine::Vec3::up);
    }
    // The angles are absolute: Look(60) followed by Look(-30) ends at -30, not at 30.
    void Look(float yaw, float pitch = 0) { camera->transform()->SetRotation(engine::Euler(pitch, yaw, 0)); }
    GameObject* camera = nullptr;
    GameObject* tank = nullptr;
    TankBarrelController* barrel = nullptr;
    AIVehicle* driver = nullptr;
};

TEST_F(TankTest, TheTurretFollowsTheAimOnlyWhileThePlayerDrives) {
    ASSERT_NE(barrel->locatedTarget.get(), nullptr);
    EXPECT_EQ(barrel->locatedTarget->gameObject()->name, "Located Target");

    // The aim is well off to the side before the empty tank is checked; with a view straight
    // ahead, a turret that wrongly followed would pass too.
    Look(60);
    driver->vehicleStatus = VehicleStatus::EmptyOn;
    Seconds(1);
    EXPECT_NEAR(TurretYaw(), 0.f, 0.5f) << "an empty tank keeps its pose";

    driver->vehicleStatus = VehicleStatus::Player;
    // Read after a few frames, while the turret still has most of its 60 degrees to go and the
    // steer is clearly positive.
    Frames(3);
    EXPECT_GT(barrel->steerInput, 0.f) << "looking right steers right";
    Seconds(4);
    EXPECT_GT(TurretYaw(), 20.f) << "the turret has turned toward the aim";
    const engine::Vector3 aim = camera->transform()->forward();
    EXPECT_LT(engine::Angle(barrel->barrel->forward(), aim), 0.5f) << "the barrel points along the view";

    // Looking where the turret points: the steer settles near zero.
    camera->transform()->SetPosition(barrel->mainGun->position() - 8.f * barrel->mainGun->forward() + engine::Vector3(0, 2, 0));
    // The view is now parallel to the gun, so there is no yaw left to steer out.
    camera->transform()->SetRotation(engine::LookRotation(barrel->mainGun->forward()));
    Seconds(3);
    EXPECT_NEAR(barrel->steerInput, 0.f, 0.1f);

    Look(-30, -10);
    Seconds(4);
    EXPECT_LT(engine::Angle(barrel->barrel->forward(), camera->transform()->forward()), 0.5f) << "and up or down";
}

TEST_F(TankTest, TheTracksScrollWithSpeedBackwardInReverseAndNotStanding) {
    driver->vehicleStatus = VehicleStatus::Player;
    auto* control = tank->GetComponent<VehicleControl>();
    auto* belt = tank->GetComponentInChildren<TankBeltController>();
    ASSERT_NE(belt, nullptr);
    engine::Material* track = belt->_meshRenderer->material();
    ASSERT_NE(track, nullptr);
    auto step = [&] {
        const float before = track->mainTextureOffset.y;
        Frames(1);
        float d = track->mainTextureOffset.y - before;
        // An offset going from 0.98 to 0.03 gives -0.95, which rounds to -1 and leaves 0.05. This
        // holds while a frame scrolls less than half a unit.
        return d - std::round(d);  // the offset wraps within one texture unit
    };
    Seconds(1);
    ASSERT_LT(control->speed, 0.5f);
    EXPECT_NEAR(step(), 0.f, 0.005f) << "standing still";

    engine::Input::SetAxis("Vertical", 1);
    Seconds(2);
    ASSERT_GT(control->speed, 5.f);
    ASSERT_GE(control->currentGear, 1);
    // Stored before the comparison, so that the speed read below is the one after the stepped
    // frame.
    const float forward = step();
    EXPECT_NEAR(forward, control->speed / control->carSetting.LimitForwardSpeed * 0.5f, 1e-4f);

    engine::Input::SetAxis("Vertical", -1);
    // Braking comes before reversing, so this waits for the gear and the speed together; the
    // 600-frame cap turns a tank that never reverses into a failure instead of a hang.
    for (int i = 0; i < 600 && !(control->currentGear <= 0 && control->speed > 3.f); ++i) Frames(1);
    engine::Input::SetAxis("Vertical", -1);
    ASSERT_LE(control->currentGear, 0);
    const float backward = step();
    EXPECT_NEAR(backward, -control->speed / control->carSetting.LimitForwardSpeed * 0.5f, 1e-4f);
}

}  // namespace
