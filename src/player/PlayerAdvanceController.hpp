#pragma once
// The switchboard of the controlled character: one player mode is live at a time (close
// combat on foot, shooting, flying, swimming, wall climbing); each mode operation switches
// the mode's controllers, the gun in hand, the player and camera state, gravity, root
// motion and the control panel. Beside the modes it owns the animation-layer request
// (applied once after the frame's updates), yaw-only turning, the phone in the hand and
// the player's death with the scene restart.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "player/UnitState.hpp"

#include <vector>

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

class PlayerCharacterScriptsContainer;
class UnitAnimator;
namespace player_modes {
struct ModeRow;
}

class PlayerAdvanceController : public engine::Component {
    SKY_COMPONENT(PlayerAdvanceController, engine::Component)
public:
    // The animation-layer request: layers to weigh 1 (every other layer but 0 goes to 0),
    // the "PlayerState" value and root motion. Written by the mode controllers, who then
    // call UpdateLayers.
    std::vector<int> layersToEnable;
    CurrentPlayerStateEnum stateToSetToAnimator = CurrentPlayerStateEnum::TPCombatMode;
    bool doApplyRootMotion = false;
    // The request has been applied; UpdateLayers clears it.
    bool layerWeightSetted = true;

    // What the web aim hits, filled by the web aim; the web throw reads it.
    engine::Ref<engine::Transform> currentlyHittedTransform;
    engine::Vector3 hittedNormal{0, 0, 0};
    engine::Vector3 hittedPosition{0, 0, 0};
    engine::Vector3 dragableHittedNormal{0, 0, 0};
    engine::Vector3 dragableHittedPosition{0, 0, 0};
    // Scratch of the web aim.
    engine::RaycastHit hit;
    // The body the web pull pushes.
    engine::Ref<engine::Rigidbody> rigidbodyOfHittedDragable;
    // Contacts closer together than this are not looked at (the stumble).
    float maxWaitTimeBetweenCollision = 3.f;
    float lastCollisionTime = 0.f;
    std::vector<UNITSTATE> BumpedStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::RUN};

    static constexpr int kPhoneLayer = 9;
    static constexpr float kRestartDelay = 5.f;
    static constexpr float kDeathTimeScale = 0.25f;

    // Modes. Each writes its own row whatever was live before.
    void EnableShootingMode();
    void DisableShootingMode();
    void EnableFlyingMode();
    void DisableFlyingMode();
    void EnableSwimmingMode();
    void DisableSwimmingMode();
    void EnableClimbingMode();
    void DisableClimbingMode();
    // Vehicles switch driving themselves.
    void EnableDrivingMode() {}

    // Root-motion switch of the registry's animator (clip events reach it through the hub).
    virtual void SetApplyRootMotion(bool value);
    // The next pass after the frame's updates applies the request.
    void UpdateLayers() { layerWeightSetted = false; }
    // The pass itself: the layer request, then the speed report. Run by the engine after
    // every frame's updates; public so the order can be seen.
    void AfterUpdates();

    // Yaw-only turning. Blended turns move by turnSpeed x 3 x the physics step.
    void TurnToTargetDirection(const engine::Vector3& targetDirection, bool doForcefully, float turnSpeed);
    void TurnToTargetDirection(const engine::Transform* target, bool doForcefully, float turnSpeed);
    void TurnTowardsCameraDirection(bool doForcefully, float turnSpeed);
    // Towards the body's velocity, only above the squared horizontal speed given; always blended.
    void TurnToRigidBodyDirection(float rigidBodyVelocityRotationThreashhold, bool doForcefully, float turnSpeed);

    // The phone in the hand.
    void TakeMobileOutOfPocket();
    void PutMobileBackInPocket();
    void MobileButtonAction();
    void CallAccepted();
    void CallRejected();

    // Once, from the player's health at 0: slow time, the death panel, the restart 5 s of
    // real time later.
    virtual void Death(bool isDamageByPlayer);
    // The vehicle the player sits in was destroyed: the death above, then out of it.
    void PlayerDeathInCar(const engine::Vector3& positionToSet);

    // The web aim, each physics step in every mode: what the web would hit, the button's colour.
    void WebAim();
    // The two web-hit reactions, started by the web line once it is drawn.
    void WebHittedToWall();
    void WebHittedToDrageable();
    // The stumble on running into an enemy.
    void BumpedIntoCharacter(engine::Transform* target, int hitIndexBumped);
    // The hit reaction index of a bump: 12 from the right (0 < angle < 100), 11 from the left
    // (-100 < angle < 0), 13 otherwise; the signed angle about the target's up from its forward
    // to `toward`.
    static int BumpedHitIndex(const engine::Transform& target, const engine::Vector3& toward);

    // Yaw of `rotation` (x and z dropped), normalised; `fallback` when that is degenerate.
    static engine::Quaternion YawOnly(const engine::Quaternion& rotation, const engine::Quaternion& fallback);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    PlayerCharacterScriptsContainer* Registry() const;
    engine::Rigidbody* Body();
    UnitAnimator* Hub();
    void SetGravity(bool on);
    void SetPlayerState(CurrentPlayerStateEnum state);
    void SetCameraState(CameraState state, bool resetTargets);
    void RequestPanel();
    void SetAnimatorBool(const char* name, bool value);
    void ApplyLayerRequest();
    void ReportSpeed();
    void ScheduleRestart();
    // The player's state, camera, gravity, root motion, health and position into the run report.
    void ReportPlayer(const char* what);
    engine::Routine RestartAfterRealTime();
    engine::Routine WebHittedToWallRoutine();
    engine::Routine WebHittedToDrageableRoutine();
    void SetWebButtonColor(const engine::Color& colour);
    // One row of the mode table, in the order every mode operation keeps.
    void ApplyMode(const player_modes::ModeRow& row);

    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<UnitAnimator> hub_;
};
