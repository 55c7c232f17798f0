/*
 * Adds the look input to a stored yaw and pitch and rebuilds the camera's whole pose from them
 * each frame, so nothing drifts and x and y can be set from outside. It runs in LateUpdate, after
 * targets moved in Update.
 */
#include "vehicles/PlayerCamera.hpp"

#include "core/input/InputsHandler.hpp"
#include "engine/Input.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(PlayerCamera) {
    using P = PlayerCamera;
    r.Field("target", &P::target);
    r.Field("distance", &P::distance);
    r.Field("height", &P::height);
    r.Field("xSpeed", &P::xSpeed);
    r.Field("ySpeed", &P::ySpeed);
    r.Field("yMinLimit", &P::yMinLimit);
    r.Field("yMaxLimit", &P::yMaxLimit);
    r.Field("x", &P::x);
    r.Field("y", &P::y);
}

engine::Vector2 PlayerCamera::LookInput() const {
    InputsHandler* hub = InputsHandler::Instance();
    if (!hub || hub->controlMode == ControlMode::simple)
        return {engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")};
    return {hub->GetInputAxis(hub->_inputXAxisName), hub->GetInputAxis(hub->_inputYAxisName)};
}

void PlayerCamera::LateUpdate() {
    engine::Transform* followed = target.get();
    if (!followed) return;
    const engine::Vector2 look = LookInput();
    x += look.x * xSpeed;
    // Subtracted, so a positive look input lowers the pitch: from 15 with input 1 and ySpeed 2 it
    // goes to 13. Yaw has no limit.
    y = engine::Mathf::Clamp(y - look.y * ySpeed, yMinLimit, yMaxLimit);
    const engine::Quaternion orbit = engine::Euler(y, x, 0);
    const engine::Vector3 lookAt = followed->position() + engine::Vec3::up * height;
    transform()->SetPositionAndRotation(lookAt + orbit * engine::Vector3(0, 0, -distance), orbit);
}
