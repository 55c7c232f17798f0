#pragma once
// A shot the camera brain may take: where the camera sits (its body: own transform, follow
// target plus offset, or an orbit rig around the target), where it looks (look-at target or
// the body's own facing), a camera-space offset applied after aiming, and a lens.
// The enabled, active virtual camera with the highest priority is live; ties go to the one
// activated last.
#include "engine/Component.hpp"
#include "engine/camera/CameraTypes.hpp"

#include <cstdint>

namespace engine {

class Transform;

class VirtualCamera : public Component {
    SKY_COMPONENT(VirtualCamera, Component)
public:
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    CameraBody body = CameraBody::FollowOffset;
    CameraBindingMode bindingMode = CameraBindingMode::LockToTargetWithWorldUp;
    Vector3 followOffset{0.f, 2.f, -6.f};  // in the binding space
    CameraOrbitRig orbits;                 // used by the Orbit body
    Vector3 lookAtOffset{0.f, 0.f, 0.f};   // in the look-at target's local axes
    Vector3 cameraOffset{0.f, 0.f, 0.f};   // camera-space offset applied after aiming
    LensSettings lens;
    float positionDamping = 0.f;  // seconds to close most of the gap; 0: none
    float rotationDamping = 0.f;
    CameraCollision collision;   // keeps the body out of walls
    // An orbit rig that goes live takes the heading and height of the shot on screen, so
    // switching between rigs of the same target (standing, running) does not swing the view.
    bool inheritPosition = false;
    // An orbit whose target jumps further than this in one update (a respawn, a teleport) turns
    // behind the target's heading, as the view of a player put somewhere new; 0: never.
    float recenterOnTeleport = 0.f;

    // The pose computed at the last update (after the offset extension).
    const CameraPose& State() const { return state_; }
    // Moves the rig: axes (when `readInput`), body, aim, offset, damping. The brain calls it
    // once per frame for the cameras it uses.
    void UpdateCameraState(float deltaTime, bool readInput);
    // The next update snaps to the target pose (after a cut or a teleport of the target).
    void ResetDamping() { previousStateValid_ = false; }
    // What the collision sweeps from (the look-at point, else the follow target); false without either.
    bool CollisionPivot(Vector3& out) const;
    // Called by the brain when this camera goes live while `previous` was on screen, shot by
    // `from` (null when none): only from another inheriting orbit of the same target.
    void OnTransitionFrom(const CameraPose& previous, const VirtualCamera* from = nullptr);
    // Wins ties against other cameras of the same priority.
    void MoveToTopOfPrioritySubqueue();
    uint64_t activationOrder() const { return activation_; }
    bool IsValidShot() const { return !IsDestroying() && isActiveAndEnabled(); }
    uint64_t lastUpdateFrame() const { return lastUpdateFrame_; }

    // The live camera of the first brain (null when none).
    static VirtualCamera* LiveCamera();
    // The highest-priority valid camera (ties: the most recently activated).
    static VirtualCamera* HighestPriority();
    static void ResetActivationOrder();

    void Awake() override;
    void OnEnable() override;

private:
    CameraPose state_;
    Vector3 rawPosition_{0, 0, 0};
    Vector3 lastTargetPosition_{0, 0, 0};
    Quaternion rawRotation_{1, 0, 0, 0};
    bool previousStateValid_ = false;
    uint64_t activation_ = 0;
    uint64_t lastUpdateFrame_ = ~0ull;
};

}  // namespace engine
