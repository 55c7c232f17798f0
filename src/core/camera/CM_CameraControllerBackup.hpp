#pragma once
// The older single-camera controller: one orbit camera at priority 0 that takes the follow
// and look-at targets; kept for scenes built before the rig of thirteen slots.
#include "core/camera/CM_CameraConfig.hpp"
#include "engine/Component.hpp"

namespace engine {
class Camera;
class Transform;
class VirtualCamera;
}  // namespace engine

class CM_CameraControllerBackup : public engine::Component {
    SKY_COMPONENT(CM_CameraControllerBackup, engine::Component)
public:
    engine::Ref<engine::Transform> follow;
    engine::Ref<engine::Transform> lookAt;
    engine::Ref<engine::VirtualCamera> controllerCamera;
    // Apply the targets after the updates of this frame.
    bool changeCameraSettingsChangesOnNextFrame = false;
    engine::Ref<engine::Transform> cameraForwardTransformWithOffset;
    engine::Ref<engine::Transform> cameraShootingPoint;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<CM_CameraConfig> cM_CameraConfig;

    void SetFollowTransform(engine::Transform* target, bool doOverrideCameraConfigs);
    void SetLookAtTransform(engine::Transform* target, bool doOverrideCameraConfigs);

    void Awake() override;
    void LateUpdate() override;

private:
    void ApplySettings();
};
