#pragma once
// The player's on-foot movement in close-combat mode: walking and running relative to the
// camera, the jump, the double jump, gliding after a long fall, the landing, the ground and
// wall probes, turning, the on-foot camera state and the movement parameters of the
// animator. The body's velocity is set every physics step; Bullet integrates it.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "player/UnitState.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class CapsuleCollider;
class Rigidbody;
class Transform;
}  // namespace engine

class EnemyAI;
class PlayerAdvanceController;
class PlayerCharacterScriptsContainer;
class PlayerCombat;
class UnitAnimator;

class PlayerMovement : public engine::Component {
    SKY_COMPONENT(PlayerMovement, engine::Component)
public:
    float walkSpeed = 3.f;
    float runSpeed = 6.f;
    // Upward speed of the jump; the double jump adds 1.5 times this.
    float JumpForce = 8.f;
    float rotationSpeed = 15.f;
    float jumpRotationSpeed = 30.f;
    float lookAheadDistance = 0.2f;
    float landRecoveryTime = 0.1f;
    float landTime = 0.f;
    float groundCheckDistance = 0.1f;
    // Ground for the ground probe and the glide ray; walls for the wall probe.
    uint32_t CollisionLayer = 1;
    bool doConsiderWallCollision = true;
    uint32_t WallsLayer = 0;
    std::string jumpUpVoice;
    std::string jumpLandVoice;
    engine::Vector2 inputDirection{0, 0};
    bool jumpInProgress = false;
    bool doubleJumpInProgress = false;
    bool isDead = false;
    bool JumpNextFixedUpdate = false;
    bool doubleJumpNextFixedUpdate = false;
    std::vector<UNITSTATE> RotationStates{UNITSTATE::IDLE,   UNITSTATE::WALK,   UNITSTATE::RUN,   UNITSTATE::JUMPING,
                                          UNITSTATE::JUMPKICK, UNITSTATE::LAND, UNITSTATE::DEFEND, UNITSTATE::HIT,
                                          UNITSTATE::ATTACK, UNITSTATE::PUNCH,  UNITSTATE::KICK};
    std::vector<UNITSTATE> MovementStates{UNITSTATE::IDLE,     UNITSTATE::WALK, UNITSTATE::RUN,
                                          UNITSTATE::JUMPING,  UNITSTATE::JUMPKICK, UNITSTATE::LAND,
                                          UNITSTATE::DEFEND,   UNITSTATE::DoubleJump};
    std::vector<UNITSTATE> RunStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::RUN, UNITSTATE::LAND};
    // Written by close combat while it walks or lunges the player to its target.
    bool isMovingTowardsTarget = false;
    bool isSlashingTowardsTarget = false;
    bool doUpdateAnimatorLayers = false;
    std::vector<int> layersToEnable;
    CombatControllerType tempMovementType = CombatControllerType::SemiAutoFighting;
    engine::Ref<engine::Transform> tempCurrentTarget;
    engine::Ref<EnemyAI> tempEnemyAI;
    bool isGliding = false;
    // Fraction of gravity while gliding.
    float glidingDownwardForce = 0.6f;
    // Air below from which a fall turns into a glide.
    float glidingDistanceToActivate = 40.f;
    engine::RaycastHit hit;
    engine::RoutineHandle glidingCoroutine;
    engine::Ref<engine::GameObject> GlidderObject;
    bool _isGrounded = false;
    // Squared horizontal speed above which the character turns to its direction of travel.
    float rigidBodyVelocityRotationThreashhold = 0.2f;

    bool IsGrounded() const { return _isGrounded; }
    void SetIsGrounded(bool value) { _isGrounded = value; }

    // Ends a glide, then disables the component.
    virtual void PreDisable();
    void DisableGliding();
    void CancelJump() { jumpInProgress = false; }
    void Death();
    // "MovementSpeedScaledToOne" = 0.75 x the second + 0.25 (not clamped).
    void SetMovementSpeedInAnimator(float movementSpeedValue, float movementSpeedScaledToOneValue);
    void SetAnimatorLayer();

    void OnDirectionInputEvent(engine::Vector2 dir, bool doubleTapActive);
    void OnInputEvent(const std::string& action, int buttonState);

    // The game's chosen control type (semi-automatic without a game state).
    static CombatControllerType GlobalControlType();
    // The speed setting: runSpeed while RUN, else walkSpeed.
    float CurrentSpeed() const;
    // A wall within the probe in front (the offset uses the raw input in world axes).
    bool WallInFront() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    PlayerCharacterScriptsContainer* Registry() const;
    engine::Rigidbody* Body() const;
    engine::Animator* Anim() const;
    UnitAnimator* Hub() const;
    PlayerCombat* Combat();
    PlayerAdvanceController* Mode() const;
    UNITSTATE State() const;
    void SetState(UNITSTATE s);
    bool InMovementState() const;
    void SetBool(const char* name, bool value);
    void SetFloat(const char* name, float value);
    void Trigger(const char* name);
    void ResetTriggers();
    void GroundProbe();
    void Jump();
    void DoubleJump();
    void Land();
    void GroundedMove();
    void AirMove();
    void GlideCheck();
    engine::Routine GlideRoutine();
    bool TargetFights();
    void UpdateCameraState();
    void SemiAutoTurning(bool targetFights);
    void StrafeTurning(bool targetFights);
    // The camera's right and forward, unflattened (world axes without a camera).
    void CameraAxes(engine::Vector3& right, engine::Vector3& forward) const;
    engine::Vector3 InputVelocity(float speed, float vertical) const;
    void Report(const char* what);

    engine::Ref<PlayerCombat> combat_;
    // The input move is under way (for the run report's walk notes).
    bool walking_ = false;
};
