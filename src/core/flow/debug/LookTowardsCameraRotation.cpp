#include "core/flow/debug/LookTowardsCameraRotation.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"

SKY_DEFINE_COMPONENT(LookTowardsCameraRotation) {
    r.Field("doLookAtCameraDirection", &LookTowardsCameraRotation::doLookAtCameraDirection);
}

void LookTowardsCameraRotation::Update() {
    if (!doLookAtCameraDirection) return;
    CM_CameraController* rig = CM_CameraController::Instance();
    engine::Camera* camera = rig ? rig->mainCamera.get() : nullptr;
    if (!camera) return;
    const float t = engine::Mathf::Clamp01(engine::Time::deltaTime());
    transform()->SetRotation(glm::slerp(transform()->rotation(), camera->transform()->rotation(), t));
}
