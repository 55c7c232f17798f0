#pragma once
// Chooses the live virtual camera: the slot of the current camera state gets the high
// priority, every other slot the low one, and the camera brain blends to it. Hands the live
// camera its follow and look-at targets and the follow target's camera offset, and keeps the
// scene references others aim and move by.
#include "core/base/EnumsClass.hpp"
#include "core/base/Singleton.hpp"
#include "core/camera/CM_CameraConfig.hpp"

#include <array>

namespace engine {
class Camera;
class Transform;
class VirtualCamera;
}  // namespace engine

class CM_CameraController : public Singleton<CM_CameraController> {
    SKY_COMPONENT(CM_CameraController, Singleton<CM_CameraController>)
public:
    using TransformRef = engine::Ref<engine::Transform>;
    using CameraRef = engine::Ref<engine::VirtualCamera>;

    static constexpr int kSlotCount = 13;

    TransformRef follow;
    TransformRef lookAt;
    CameraRef controllerCamera;
    TransformRef cameraForwardTransformWithOffset;
    TransformRef cameraShootingPoint;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<CM_CameraConfig> cM_CameraConfig;
    CameraState currentCameraState = CameraState::TPSimpleCamera;

    CameraRef tpNormalCamera;
    CameraRef carCamera;
    CameraRef tpShooterCamera;
    CameraRef tpAimCamera;
    CameraRef tpTargetLockedCamera;
    CameraRef tpWallClimbingCamera;
    CameraRef tpFlyingCamera;
    CameraRef tpNormalCamera_Running;
    CameraRef tpNormalCamera_Combat;
    CameraRef tpFlyingCamera_Running;
    CameraRef helicopterCameraFlying;
    CameraRef horseRiddingCameraFlying;
    CameraRef swimmingCamera;

    // Apply the state on the next pass.
    bool doUpdateCameraSystem = false;
    int highPriorityValue = 20;
    int lowPriorityValue = -1;

    // The live virtual camera.
    virtual engine::VirtualCamera* Current() const { return controllerCamera.get(); }
    CameraState CurrentCameraState() const { return currentCameraState; }
    // A different state is stored and applied on the next pass; the same state does nothing.
    void SetCurrentCameraState(CameraState value);

    void SetFollowTransform(engine::Transform* target, bool doOverrideCameraConfigs);
    // Stores the target when it differs.
    void SetLookAtTransform(engine::Transform* target, bool doOverrideCameraConfigs);
    // Targets and offset to the live camera now, priorities untouched.
    void UpdateCameraSettings();

    // The slot of a state (null for an empty slot or a value outside the table).
    engine::VirtualCamera* SlotFor(CameraState state) const;
    const CameraRef* SlotRef(CameraState state) const;
    static const char* SlotName(CameraState state);
    // Notes "camera view" in the run report four times a second (off by default: long runs
    // would fill the report); a script turns it on by calling "ReportView" with true.
    bool reportView = false;
    void ReportView(bool on) { reportView = on; }
    // Times the state was applied (slots, targets, offset): one per change.
    int applyCount() const { return applyCount_; }

    void LateUpdate() override;

private:
    void ApplyCameraState();
    // Steps shared with UpdateCameraSettings: targets, config, offset.
    void ApplyTargets(bool keepConfigWithoutNew);
    std::array<const CameraRef*, kSlotCount> Slots() const;

    void NoteView();
    int applyCount_ = 0;
    bool viewSeen_ = false;
    float nextViewNote_ = 0, stepDegrees_ = 0, stepMetres_ = 0;
    engine::Vector3 lastForward_{0, 0, 1}, lastPosition_{0, 0, 0};
};
