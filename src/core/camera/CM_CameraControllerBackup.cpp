/*
 * Feeds one virtual camera its follow and look-at targets. The setters store a target and, on
 * request, raise a flag; LateUpdate clears that flag and applies the stored targets once, however
 * many changes the frame brought. Awake applies whatever the scene already holds, without waiting
 * for the flag.
 */
#include "core/camera/CM_CameraControllerBackup.hpp"

#include "engine/Log.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/VirtualCamera.hpp"

SKY_DEFINE_COMPONENT(CM_CameraControllerBackup) {
    using C = CM_CameraControllerBackup;
    r.Field("follow", &C::follow);
    r.Field("lookAt", &C::lookAt);
    r.Field("controllerCamera", &C::controllerCamera);
    r.Field("changeCameraSettingsChangesOnNextFrame", &C::changeCameraSettingsChangesOnNextFrame);
    r.Field("cameraForwardTransformWithOffset", &C::cameraForwardTransformWithOffset);
    r.Field("cameraShootingPoint", &C::cameraShootingPoint);
    r.Field("mainCamera", &C::mainCamera);
    r.Field("cM_CameraConfig", &C::cM_CameraConfig);
}

void CM_CameraControllerBackup::Awake() { ApplySettings(); }

void CM_CameraControllerBackup::LateUpdate() {
    if (!changeCameraSettingsChangesOnNextFrame) return;
    changeCameraSettingsChangesOnNextFrame = false;
    ApplySettings();
}

void CM_CameraControllerBackup::SetFollowTransform(engine::Transform* target, bool doOverrideCameraConfigs) {
    follow = target;
    // Without the override the new target is stored but reaches the camera at the next apply,
    // whatever triggers it.
    if (doOverrideCameraConfigs) changeCameraSettingsChangesOnNextFrame = true;
}

void CM_CameraControllerBackup::SetLookAtTransform(engine::Transform* target, bool doOverrideCameraConfigs) {
    lookAt = target;
    if (doOverrideCameraConfigs) changeCameraSettingsChangesOnNextFrame = true;
}

void CM_CameraControllerBackup::ApplySettings() {
    engine::VirtualCamera* cam = controllerCamera.get();
    if (!cam) {
        // Leaves the camera settings and the stored config as they were; the flag is already
        // cleared, so a later attempt needs a new request.
        engine::Log::Error(this, "camera rig: no camera in controllerCamera");
        return;
    }
    cam->follow = follow;
    cam->lookAt = lookAt;
    cam->priority = 0;
    // Looked up afresh on each apply, so the config belongs to the present follow target, or is
    // null without one.
    cM_CameraConfig = follow ? follow->GetComponent<CM_CameraConfig>() : nullptr;
    // This controller never applied offsets: an override config is dropped.
    if (cM_CameraConfig && cM_CameraConfig->forceOverrideValues) cM_CameraConfig = nullptr;
}
