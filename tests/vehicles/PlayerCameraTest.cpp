// The vehicle's orbit camera behind a car, with the real input hub: the pointer turns it in the
// simple control mode and the hub's touch look axes (over their sensitivities) in the touch
// mode, each mode deaf to the other's; it keeps its distance and looks at the car.
#include "VehicleTestSupport.hpp"

#include "core/input/InputsHandler.hpp"
#include "engine/Input.hpp"
#include "vehicles/PlayerCamera.hpp"

#include <glm/geometric.hpp>

namespace {

class PlayerCameraTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        Ground();
        car_ = Spawn("Car", {10, 0.1f, 5}, 90);
        ASSERT_NE(car_, nullptr);
        camera_ = engine::GameObject::Create("VehicleCamera")->AddComponent<PlayerCamera>();
        camera_->target = car_->transform();
        Frames(2);
    }
    InputsHandler* Hub(ControlMode mode) {
        auto* hub = engine::GameObject::Create("Inputs")->AddComponent<InputsHandler>();
        hub->controlMode = mode;
        hub->_inputXAxisName = "Look Pad X";
        hub->_inputYAxisName = "Look Pad Y";
        hub->_sensitivityX = 2;
        hub->_sensitivityY = 4;
        Frames(1);
        return hub;
    }
    static void Look(float pointerX, float pointerY, float padX, float padY) {
        engine::Input::SetAxis("Mouse X", pointerX);
        engine::Input::SetAxis("Mouse Y", pointerY);
        engine::Input::SetAxis("Look Pad X", padX);
        engine::Input::SetAxis("Look Pad Y", padY);
    }
    engine::GameObject* car_ = nullptr;
    PlayerCamera* camera_ = nullptr;
};

TEST_F(PlayerCameraTest, EachControlModeTurnsTheCameraByItsOwnLookAxes) {
    struct Case {
        const char* name;
        bool hub;
        ControlMode mode;
        float pointerX, pointerY, padX, padY;
        float yaw, pitch;  // after one frame, from 0 and 15
    } cases[] = {
        {"simple: the pointer", true, ControlMode::simple, 1, 0.5f, 0, 0, 3, 14},
        {"simple: the touch pad alone", true, ControlMode::simple, 0, 0, 1, 1, 0, 15},
        {"touch: the touch pad", true, ControlMode::touch, 0, 0, 1, 2, 1.5f, 14},
        {"touch: the pointer alone", true, ControlMode::touch, 1, 1, 0, 0, 0, 15},
        {"no hub: the pointer", false, ControlMode::simple, -2, 0, 1, 0, -6, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputsHandler* hub = c.hub ? Hub(c.mode) : nullptr;
        camera_->x = 0;
        camera_->y = 15;
        Look(c.pointerX, c.pointerY, c.padX, c.padY);
        Frames(1);
        EXPECT_NEAR(camera_->x, c.yaw, 1e-4f);
        EXPECT_NEAR(camera_->y, c.pitch, 1e-4f);
        Look(0, 0, 0, 0);
        if (hub) engine::Destroy(hub->gameObject());
        Frames(1);
    }
}

TEST_F(PlayerCameraTest, ItOrbitsAtItsDistanceLookingAtTheCarWithinItsPitchLimits) {
    Hub(ControlMode::touch);
    // A long swipe up and across: the pitch stops at its lower limit.
    Look(0, 0, 30, 100);
    Frames(1);
    EXPECT_FLOAT_EQ(camera_->y, camera_->yMinLimit);
    Look(0, 0, 0, -200);
    Frames(1);
    EXPECT_FLOAT_EQ(camera_->y, camera_->yMaxLimit);
    Look(0, 0, 0, 0);
    Frames(1);
    const engine::Vector3 lookAt = car_->transform()->position() + engine::Vector3(0, camera_->height, 0);
    engine::Transform* eye = camera_->transform();
    EXPECT_NEAR(glm::distance(eye->position(), lookAt), camera_->distance, 1e-3f);
    EXPECT_NEAR(glm::dot(eye->forward(), glm::normalize(lookAt - eye->position())), 1.f, 1e-4f);
    EXPECT_GT(eye->position().y, lookAt.y) << "looking down from above at the upper limit";
}

}  // namespace
