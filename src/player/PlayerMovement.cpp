/*
 * Moves the player on foot by turning recorded input into a velocity on the rigid body. The input
 * callbacks store a unit direction and jump flags, and FixedUpdate consumes them. Each physics
 * step probes the ground first. It then handles a pending jump, double jump or landing and ends
 * early, or goes on to the target check, ground or air movement, camera state and turning, in that
 * order. The unit state, read through State(), decides which of these stages run. Components come
 * from the player registry and are tested for null before use, so a missing one skips its own part
 * of the work.
 */
#include "player/PlayerMovement.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/EnemyAI.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitAnimator.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(PlayerMovement) {
    using M = PlayerMovement;
    r.Field("walkSpeed", &M::walkSpeed);
    r.Field("runSpeed", &M::runSpeed);
    r.Field("JumpForce", &M::JumpForce);
    r.Field("rotationSpeed", &M::rotationSpeed);
    r.Field("jumpRotationSpeed", &M::jumpRotationSpeed);
    r.Field("lookAheadDistance", &M::lookAheadDistance);
    r.Field("landRecoveryTime", &M::landRecoveryTime);
    r.Field("groundCheckDistance", &M::groundCheckDistance);
    r.Field("CollisionLayer", &M::CollisionLayer);
    r.Field("doConsiderWallCollision", &M::doConsiderWallCollision);
    r.Field("WallsLayer", &M::WallsLayer);
    r.Field("jumpUpVoice", &M::jumpUpVoice);
    r.Field("jumpLandVoice", &M::jumpLandVoice);
    r.Field("RotationStates", &M::RotationStates);
    r.Field("MovementStates", &M::MovementStates);
    r.Field("RunStates", &M::RunStates);
    r.Field("layersToEnable", &M::layersToEnable);
    r.Field("glidingDownwardForce", &M::glidingDownwardForce);
    r.Field("glidingDistanceToActivate", &M::glidingDistanceToActivate);
    r.Field("GlidderObject", &M::GlidderObject);
    r.Field("rigidBodyVelocityRotationThreashhold", &M::rigidBodyVelocityRotationThreashhold);
    r.Method("PreDisable", &M::PreDisable);
    r.Method("DisableGliding", &M::DisableGliding);
    r.Method("CancelJump", &M::CancelJump);
    r.Method("Death", &M::Death);
    r.Method("SetAnimatorLayer", &M::SetAnimatorLayer);
}

namespace {
// An empty list contains nothing, so clearing MovementStates stops all movement and jump input.
template <class T>
bool Contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
constexpr float kTiny = 0.00001f;
// Keeps only the direction: (3, 4) has length 5 and becomes (0.6, 0.8), and a half-pushed stick
// (0.5, 0) becomes (1, 0), so the amount of push does not change the speed. A near-zero, infinite
// or NaN length gives zero, which keeps bad input out of the velocity.
engine::Vector2 NormalisedOrZero(engine::Vector2 v) {
    const float length = glm::length(v);
    return length < kTiny || !std::isfinite(length) ? engine::Vector2(0, 0) : v / length;
}
}  // namespace

CombatControllerType PlayerMovement::GlobalControlType() {
    GameStateController* state = GameStateController::HasInstance() ? GameStateController::Instance() : nullptr;
    return state ? state->combatControllerType : CombatControllerType::SemiAutoFighting;
}

// ---------------------------------------------------------------- look-ups

PlayerCharacterScriptsContainer* PlayerMovement::Registry() const { return PlayerCharacterScriptsContainer::Instance(); }

// Looked up on each call, not cached; null when either the registry or its body is absent, so
// callers must test the result.
engine::Rigidbody* PlayerMovement::Body() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->_rigidBody.get() : nullptr;
}

engine::Animator* PlayerMovement::Anim() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->animator.get() : nullptr;
}

UnitAnimator* PlayerMovement::Hub() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->unitAnimator.get() : nullptr;
}

// Unlike the other look-ups this one keeps its result in combat_, which is why it is not const. A
// failed look-up leaves the cache empty and is tried again on the next call.
PlayerCombat* PlayerMovement::Combat() {
    if (!combat_)
        if (PlayerCharacterScriptsContainer* p = Registry()) combat_ = p->playerCombat.get();
    return combat_.get();
}

PlayerAdvanceController* PlayerMovement::Mode() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->playerAdvanceController.get() : nullptr;
}

// Without a unit state the answer is IDLE. That is one of the default MovementStates, so movement
// carries on in that case.
UNITSTATE PlayerMovement::State() const {
    PlayerCharacterScriptsContainer* p = Registry();
    UnitState* unit = p ? p->unitState.get() : nullptr;
    return unit ? unit->currentState : UNITSTATE::IDLE;
}

void PlayerMovement::SetState(UNITSTATE s) {
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (UnitState* unit = p->unitState.get()) unit->SetState(s);
}

// The gate for movement and jump input. PUNCH, ATTACK and HIT are not in the default list, so
// during them this class leaves the body's velocity alone.
bool PlayerMovement::InMovementState() const { return !isDead && Contains(MovementStates, State()); }

void PlayerMovement::SetBool(const char* n, bool value) {
    if (engine::Animator* a = Anim()) a->SetBool(n, value);
}
void PlayerMovement::SetFloat(const char* n, float value) {
    if (engine::Animator* a = Anim()) a->SetFloat(n, value);
}
void PlayerMovement::Trigger(const char* n) {
    if (engine::Animator* a = Anim()) a->SetTrigger(n);
}
// Run just before a jump or double jump, so that a punch or jump kick queued earlier does not fire
// in the middle of it.
void PlayerMovement::ResetTriggers() {
    if (engine::Animator* a = Anim()) {
        a->ResetTrigger("Punch");
        a->ResetTrigger("JumpKick");
    }
    SetBool("JumpKickActive", false);
}

// A jump changes the state from RUN to JUMPING, so with the defaults a runner at 6 is steered at 3
// while in the air.
float PlayerMovement::CurrentSpeed() const { return State() == UNITSTATE::RUN ? runSpeed : walkSpeed; }

void PlayerMovement::Report(const char* what) {
    engine::Rigidbody* body = Body();
    const engine::Vector3 v = body ? body->velocity() : engine::Vec3::zero;
    PlayerReport::Note(what, {{"velocity", {v.x, v.y, v.z}}, {"gliding", isGliding}});
}

// ---------------------------------------------------------------- lifecycle

void PlayerMovement::OnEnable() {
    // Both listeners are registered with this object as their owner, and OnDisable removes them by
    // that same key.
    InputsHandler::onDirectionInputEvent.AddListener(
        [this](engine::Vector2 dir, bool doubleTap) { OnDirectionInputEvent(dir, doubleTap); }, this);
    InputsHandler::OnInputEvent.AddListener(
        [this](const std::string& action, BUTTONSTATE state) { OnInputEvent(action, static_cast<int>(state)); }, this);
    // The layers are applied once, by the next Update after each enabling.
    doUpdateAnimatorLayers = true;
}

void PlayerMovement::OnDisable() {
    // A glide survives a plain disable.
    InputsHandler::onDirectionInputEvent.RemoveListeners(this);
    InputsHandler::OnInputEvent.RemoveListeners(this);
}

// The glide has to be ended explicitly, because OnDisable only removes listeners: otherwise the
// body would keep its gravity switched off and the glider would stay visible.
void PlayerMovement::PreDisable() {
    if (isGliding) DisableGliding();
    SetEnabled(false);
}

// The flag closes InMovementState and the turning step, and no method here clears it. The velocity
// is zeroed once; after that the physics engine moves the body.
void PlayerMovement::Death() {
    isDead = true;
    if (engine::Rigidbody* body = Body()) body->SetVelocity(engine::Vec3::zero);
}

// With the scaling used here a standstill gives 0.25, a speed equal to the current setting gives
// 1, and twice that speed gives 1.75.
void PlayerMovement::SetMovementSpeedInAnimator(float movementSpeedValue, float movementSpeedScaledToOneValue) {
    if (!Hub()) return;
    SetFloat("MovementSpeed", movementSpeedValue);
    SetFloat("MovementSpeedScaledToOne", 0.75f * movementSpeedScaledToOneValue + 0.25f);
}

// The mode controller's fields are filled before UpdateLayers is called, so the update works with
// this mode's layers and root motion setting.
void PlayerMovement::SetAnimatorLayer() {
    PlayerAdvanceController* mode = Mode();
    if (!mode) return;
    mode->stateToSetToAnimator = CurrentPlayerStateEnum::TPCombatMode;
    mode->doApplyRootMotion = true;
    mode->layersToEnable = layersToEnable;
    mode->UpdateLayers();
}

void PlayerMovement::Update() {
    if (doUpdateAnimatorLayers) {
        SetAnimatorLayer();
        doUpdateAnimatorLayers = false;
    }
    // A raised threshold sinks back at 3 per second: from 1.1 it takes 0.3 s to reach 0.2.
    // GroundedMove sets it to 0.2 at once when the player moves.
    rigidBodyVelocityRotationThreashhold = engine::Mathf::MoveTowards(rigidBodyVelocityRotationThreashhold, 0.2f,
                                                                     3.f * engine::Time::deltaTime());
}

// ---------------------------------------------------------------- the physics step

void PlayerMovement::GroundProbe() {
    // Without a capsule the player counts as airborne.
    PlayerCharacterScriptsContainer* p = Registry();
    engine::CapsuleCollider* capsule = p ? p->capsuleCollider.get() : nullptr;
    if (!capsule) {
        _isGrounded = false;
        return;
    }
    const engine::Vector3 at = transform()->position();
    const float radius = capsule->radius;
    // The lower end of the capsule is sunk by groundCheckDistance. With radius 0.3 and distance
    // 0.1 its centre is 0.2 above the origin, so the sphere reaches 0.1 below the feet and finds
    // ground the body is just short of touching.
    _isGrounded = engine::Physics::CheckCapsule(at + capsule->center, at + engine::Vec3::up * (radius - groundCheckDistance),
                                                radius, CollisionLayer, engine::QueryTriggerInteraction::Ignore);
}

void PlayerMovement::FixedUpdate() {
    // Comes first because the jump, landing and movement choices below all read _isGrounded from
    // this step.
    GroundProbe();
    if (Hub()) SetBool("Run", State() == UNITSTATE::RUN);

    if (InMovementState()) {
        // Defending skips movement, camera and turning alike. A jump asked for meanwhile keeps its
        // flag and fires once the state allows it.
        if (State() == UNITSTATE::DEFEND) return;
        // The step ends after the jump because _isGrounded still holds the probe from before it.
        // Going on would run GroundedMove, which without input would replace JUMPING with IDLE.
        if (JumpNextFixedUpdate) {
            ResetTriggers();
            Jump();
            return;
        }
        if (doubleJumpNextFixedUpdate) {
            ResetTriggers();
            DoubleJump();
            return;
        }
        // Only a jump or double jump ends in Land. Walking off a ledge sets neither flag, so on
        // touching down just the falling flag and a glide are cleared further below.
        if ((jumpInProgress || doubleJumpInProgress) && _isGrounded) {
            Land();
            return;
        }
        // LAND blocks GroundedMove, so this is the landing pause. With 0.1 s and a landing at
        // 10.00, a step at 10.08 still waits and one at 10.12 returns to IDLE and may move at
        // once.
        if (State() == UNITSTATE::LAND && engine::Time::time() - landTime > landRecoveryTime) SetState(UNITSTATE::IDLE);
        SetBool("isGrounded", _isGrounded);
        if (_isGrounded) {
            SetBool("Falling", false);
            if (isGliding) DisableGliding();
        }
    }

    // Must run before the turning step, since it also refreshes tempCurrentTarget, which the
    // turning methods aim at.
    const bool fights = TargetFights();
    // Strafing needs both the setting and a target that fights; otherwise movement is
    // semi-automatic. The input callbacks read this value until the next step updates it.
    tempMovementType = GlobalControlType() == CombatControllerType::StrafeFighting && fights
                           ? CombatControllerType::StrafeFighting
                           : CombatControllerType::SemiAutoFighting;
    SetFloat("MovementType", static_cast<float>(tempMovementType));

    if (InMovementState()) {
        if (_isGrounded)
            GroundedMove();
        else
            AirMove();
    }
    // Outside the movement gate, so the camera follows a gained or lost target during attacks too.
    UpdateCameraState();
    if (!isDead && Contains(RotationStates, State())) {
        // Chosen by the setting, not by tempMovementType, so StrafeTurning has to cope with having
        // no fighting target.
        if (GlobalControlType() == CombatControllerType::StrafeFighting)
            StrafeTurning(fights);
        else
            SemiAutoTurning(fights);
    }
}

// The vertical speed is replaced, not added to: (3, -0.5, 0) becomes (3, 8, 0) with the default
// force. The take-off is therefore equally strong whatever the body was doing vertically.
void PlayerMovement::Jump() {
    SetState(UNITSTATE::JUMPING);
    JumpNextFixedUpdate = false;
    jumpInProgress = true;
    if (engine::Rigidbody* body = Body()) {
        const engine::Vector3 v = body->velocity();
        body->SetVelocity({v.x, JumpForce, v.z});
    }
    SetBool("JumpInProgress", true);
    SetBool("Run", false);
    Trigger("JumpUp");
    if (UnitAnimator* hub = Hub()) hub->ShowDustEffectJump();
    if (!jumpUpVoice.empty()) GlobalAudioPlayer::PlaySFXAtPosition(jumpUpVoice, transform()->position());
    Report("player jumped");
}

// Adds to the current vertical speed, so the moment of the press matters. With the default force
// of 8, rising at 2 becomes 14 and falling at 5 becomes rising at 7. The DoubleJump state also
// rules out a third jump, because OnInputEvent accepts one in the air only from JUMPING.
void PlayerMovement::DoubleJump() {
    SetState(UNITSTATE::DoubleJump);
    doubleJumpNextFixedUpdate = false;
    doubleJumpInProgress = true;
    if (engine::Rigidbody* body = Body()) {
        const engine::Vector3 v = body->velocity();
        body->SetVelocity({v.x, v.y + 1.5f * JumpForce, v.z});
    }
    SetBool("JumpInProgress", true);
    SetBool("Run", false);
    Trigger("JumpUpDouble");
    if (!jumpUpVoice.empty()) GlobalAudioPlayer::PlaySFXAtPosition(jumpUpVoice, transform()->position());
    Report("player double jumped");
}

// Both jump flags must be cleared here, or FixedUpdate would land again on every grounded step and
// never reach the movement code.
void PlayerMovement::Land() {
    jumpInProgress = false;
    doubleJumpInProgress = false;
    SetState(UNITSTATE::LAND);
    // Starts the recovery pause that FixedUpdate measures.
    landTime = engine::Time::time();
    SetMovementSpeedInAnimator(0, 0);
    SetBool("JumpInProgress", false);
    SetBool("JumpKickActive", false);
    SetBool("Falling", false);
    if (isGliding) DisableGliding();
    if (UnitAnimator* hub = Hub()) hub->ShowDustEffectLand();
    GlobalAudioPlayer::PlaySFX("FootStep");
    if (!jumpLandVoice.empty()) GlobalAudioPlayer::PlaySFXAtPosition(jumpLandVoice, transform()->position());
    Report("player landed");
}

void PlayerMovement::CameraAxes(engine::Vector3& right, engine::Vector3& forward) const {
    engine::Transform* cam = nullptr;
    // The camera rig's own camera takes precedence; the engine's main camera is used only when the
    // rig or its camera is missing.
    if (CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr)
        if (engine::Camera* c = rig->mainCamera.get()) cam = c->transform();
    if (!cam)
        if (engine::Camera* c = engine::Camera::main()) cam = c->transform();
    if (cam) {
        right = cam->right();
        forward = cam->forward();
    } else {
        // No camera in the scene: the stick is read in world axes.
        right = engine::Vec3::right;
        forward = engine::Vec3::forward;
    }
}

// Mixes the stick with the camera axes and keeps only their x and z. With a level camera looking
// along +z, stick (0, 1) and a = 3 give (0, vertical, 3). A camera pitched 60 degrees down has a
// forward of horizontal length 0.5, so the same push gives 1.5.
engine::Vector3 PlayerMovement::InputVelocity(float a, float vertical) const {
    engine::Vector3 right, forward;
    CameraAxes(right, forward);
    const engine::Vector2 d = NormalisedOrZero(inputDirection);
    return {a * (d.x * right.x + d.y * forward.x), vertical, a * (d.x * right.z + d.y * forward.z)};
}

bool PlayerMovement::WallInFront() const {
    if (!doConsiderWallCollision) return false;
    PlayerCharacterScriptsContainer* p = Registry();
    engine::CapsuleCollider* capsule = p ? p->capsuleCollider.get() : nullptr;
    // The radius also lifts the probe: its centre is radius + 0.1 above the origin, which leaves
    // the sphere's lowest point 0.1 above the feet and clear of a flat floor.
    const float radius = capsule ? capsule->radius : 0.f;
    // The offset is the raw input in world axes, behind the stick's direction: kept as the
    // game has always probed.
    const engine::Vector3 centre = transform()->position() + engine::Vec3::up * (radius + 0.1f) -
                                   engine::Vector3(inputDirection.x, 0, inputDirection.y) * lookAheadDistance;
    return engine::Physics::CheckSphere(centre, radius, WallsLayer, engine::QueryTriggerInteraction::Ignore);
}

// Picks the first case that applies: a lunge, an approach to the target, stick input, then
// standing still. A wall rules out the first three, so pushing against one ends in standing still.
void PlayerMovement::GroundedMove() {
    const UNITSTATE state = State();
    // During the landing pause the velocity is left as it is.
    if (state == UNITSTATE::LAND) return;
    engine::Rigidbody* body = Body();
    const float a = CurrentSpeed();
    const float g = engine::Physics::gravity().y;
    const float dt = engine::Time::fixedDeltaTime();
    const bool hasInput = glm::length(inputDirection) > kTiny;
    PlayerCombat* combat = Combat();
    // The lunge's velocity is not set here; this branch only passes the body's present speed to
    // the animator and marks the state.
    if (isSlashingTowardsTarget && body && !WallInFront()) {
        SetMovementSpeedInAnimator(engine::Magnitude(body->velocity()), 1);
        rigidBodyVelocityRotationThreashhold = 0.2f;
        SetState(UNITSTATE::WALK);
    } else if (isMovingTowardsTarget && body && !hasInput && !WallInFront()) {
        // The vector is used unscaled, so it has to carry the speed as well as the direction.
        // Stick input takes the step away from this branch.
        if (!body->isKinematic && combat) body->SetVelocity(combat->directionToMoveTowards);
        const float speed = engine::Magnitude(body->velocity());
        SetMovementSpeedInAnimator(speed, speed / a);
        rigidBodyVelocityRotationThreashhold = 0.2f;
        SetState(UNITSTATE::RUN);
    } else if (body && hasInput && !WallInFront()) {
        // One step of gravity on top of the engine's own, as the game always moved.
        if (!body->isKinematic) body->SetVelocity(InputVelocity(a, body->velocity().y + g * dt));
        // Measured after the velocity is set. The ratio is 1 when the body moves at exactly the
        // current speed setting. The state is left alone here, so a RUN begun by OnInputEvent
        // lasts as long as the stick is held.
        const float speed = engine::Magnitude(body->velocity());
        SetMovementSpeedInAnimator(speed, speed / a);
        rigidBodyVelocityRotationThreashhold = 0.2f;
        // Reports the start of a walk once, not on each step; the standing branch resets the flag.
        if (!walking_) {
            walking_ = true;
            Report("player walked");
        }
    } else {
        // Horizontal speed drops to zero in a single step, so the player does not slide, while the
        // vertical part is kept so that a fall goes on.
        if (body && !body->isKinematic) body->SetVelocity({0, body->velocity().y + g * dt, 0});
        SetMovementSpeedInAnimator(0, 0);
        // This also ends a run: the next push of the stick moves at walkSpeed until Run is pressed
        // again.
        SetState(UNITSTATE::IDLE);
        if (walking_) {
            walking_ = false;
            Report("player stopped");
        }
    }
    // Written again because the branches above may have changed the state since FixedUpdate set
    // the flag.
    SetBool("Run", State() == UNITSTATE::RUN);
}

void PlayerMovement::AirMove() {
    engine::Rigidbody* body = Body();
    if (!body) return;
    // The small positive limit marks the fall from just before the top of the jump.
    if (body->velocity().y < 0.1f && State() != UNITSTATE::KNOCKDOWN) {
        SetBool("Falling", true);
        GlideCheck();
    }
    // Against a wall the velocity is left untouched, so the stick does not keep pressing the body
    // into it.
    if (WallInFront()) return;
    float w = body->velocity().y;
    // The engine's gravity is off during a glide, so a share of it is added by hand. With gravity
    // -10, a step of 0.02 s and the default 0.6, the speed changes by -0.12 instead of -0.2.
    if (isGliding) w += engine::Time::fixedDeltaTime() * glidingDownwardForce * engine::Physics::gravity().y;
    // Without input the horizontal part is zero, so letting go of the stick stops the drift in the
    // air.
    if (!body->isKinematic) body->SetVelocity(InputVelocity(CurrentSpeed(), w));
}

// Casts the ray only until a glide begins; from then on the glide does not depend on height.
void PlayerMovement::GlideCheck() {
    if (isGliding) return;
    const engine::Vector3 at = transform()->position();
    // No ground within 300 means no glide. With the default 40, ground 35 below keeps the normal
    // fall and ground 60 below starts a glide.
    if (!engine::Physics::Raycast(at, -transform()->up(), hit, 300.f, CollisionLayer,
                                  engine::QueryTriggerInteraction::Ignore))
        return;
    if (engine::Distance(at, hit.point) <= glidingDistanceToActivate) return;
    isGliding = true;
    if (engine::Rigidbody* body = Body()) body->useGravity = false;
    if (PlayerAdvanceController* mode = Mode()) mode->SetApplyRootMotion(false);
    // An earlier glide's routine may still be in its wait; left running, it would open the glider
    // too early for this one.
    if (glidingCoroutine) StopCoroutine(glidingCoroutine);
    glidingCoroutine = StartCoroutine(GlideRoutine());
    Report("glide started");
}

// Opens the glider 0.4 s after the glide starts.
engine::Routine PlayerMovement::GlideRoutine() {
    SetBool("JumpKickActive", false);
    co_await engine::WaitForSeconds(0.4f);
    // isGliding is read after the wait on purpose: if the player landed meanwhile, this writes
    // false and the routine ends without showing the glider.
    SetBool("Gliding", isGliding);
    if (!isGliding) co_return;
    if (PlayerAdvanceController* mode = Mode()) mode->SetApplyRootMotion(false);
    SetBool("JumpKickActive", false);
    if (engine::GameObject* glider = GlidderObject.get()) glider->SetActive(true);
    if (TimeManager* time = TimeManager::HasInstance() ? TimeManager::Instance() : nullptr)
        time->DoSlowmotionWithDelay(0.2f, 1.f);
    Report("glider opened");
}

// Clearing the flag also makes a GlideRoutine that is still waiting give up. Gravity and root
// motion are switched on whether or not a glide was under way, so the callers here test isGliding
// first.
void PlayerMovement::DisableGliding() {
    isGliding = false;
    SetBool("Gliding", false);
    if (engine::GameObject* glider = GlidderObject.get()) glider->SetActive(false);
    if (engine::Rigidbody* body = Body()) body->useGravity = true;
    if (PlayerAdvanceController* mode = Mode()) mode->SetApplyRootMotion(true);
    Report("glide ended");
}

// ---------------------------------------------------------------- target, camera, turning

bool PlayerMovement::TargetFights() {
    // Cleared before any early return, so the turning methods cannot aim at a target from an
    // earlier step. The target is stored even when it does not fight; the result tells the two
    // apart.
    tempCurrentTarget = nullptr;
    tempEnemyAI = nullptr;
    if (isDead) return false;
    PlayerCombat* combat = Combat();
    engine::Transform* target = combat ? combat->currentTarget.get() : nullptr;
    if (!target) return false;
    tempCurrentTarget = target;
    tempEnemyAI = target->gameObject()->GetComponent<EnemyAI>();
    EnemyAI* brain = tempEnemyAI.get();
    return brain && brain->Fights();
}

// Any current target selects the combat view, fighting or not, and takes precedence over stick
// input.
void PlayerMovement::UpdateCameraState() {
    CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr;
    if (!rig) return;
    PlayerCombat* combat = Combat();
    if (combat && combat->currentTarget)
        rig->SetCurrentCameraState(CameraState::TPSimpleCamera_Combat);
    else if (glm::length(inputDirection) > kTiny)
        rig->SetCurrentCameraState(CameraState::TPSimpleCamera_Running);
    else
        rig->SetCurrentCameraState(CameraState::TPSimpleCamera);
}

// Attacks and standing still face a fighting target, while moving faces the direction of travel
// even when such a target exists. With neither input nor a fighting target the player keeps the
// present heading.
void PlayerMovement::SemiAutoTurning(bool targetFights) {
    PlayerAdvanceController* mode = Mode();
    if (!mode) return;
    const float s = jumpInProgress ? jumpRotationSpeed : rotationSpeed;
    const UNITSTATE state = State();
    const bool hasInput = glm::length(inputDirection) > kTiny;
    if (targetFights && (state == UNITSTATE::PUNCH || state == UNITSTATE::ATTACK))
        mode->TurnToTargetDirection(tempCurrentTarget.get(), true, 10.f);
    else if (!hasInput && targetFights)
        mode->TurnToTargetDirection(tempCurrentTarget.get(), true, 10.f);
    else if (hasInput)
        mode->TurnToRigidBodyDirection(rigidBodyVelocityRotationThreashhold, false, s);
}

// A fighting target is faced even while moving, which is what makes the steps sideways or
// backwards. Attacks turn at a fixed 10, other states at the configured speed.
void PlayerMovement::StrafeTurning(bool targetFights) {
    PlayerAdvanceController* mode = Mode();
    if (!mode) return;
    const float s = jumpInProgress ? jumpRotationSpeed : rotationSpeed;
    const UNITSTATE state = State();
    if (!targetFights)
        mode->TurnToRigidBodyDirection(rigidBodyVelocityRotationThreashhold, false, s);
    else if (state == UNITSTATE::PUNCH || state == UNITSTATE::ATTACK)
        mode->TurnToTargetDirection(tempCurrentTarget.get(), true, 10.f);
    else
        mode->TurnToTargetDirection(tempCurrentTarget.get(), false, s);
}

// ---------------------------------------------------------------- input

void PlayerMovement::OnDirectionInputEvent(engine::Vector2 dir, bool /*doubleTapActive*/) {
    dir = NormalisedOrZero(dir);
    PlayerCombat* combat = Combat();
    // A non-zero time means an attack press is being handled: the stick is dropped and the stored
    // direction cleared, so the player does not walk during it.
    if (combat && combat->lastAttackButtonPressedTime != 0.f) {
        inputDirection = {0, 0};
        return;
    }
    // In semi-automatic mode a push of the stick releases the target and stops the approach. This
    // comes before the state check, so it works during attacks as well.
    if (glm::length(dir) > 0.f && GlobalControlType() == CombatControllerType::SemiAutoFighting) {
        isMovingTowardsTarget = false;
        if (combat) combat->currentTarget = nullptr;
    }
    if (!InMovementState()) return;
    if (tempMovementType == CombatControllerType::StrafeFighting) {
        engine::Rigidbody* body = Body();
        engine::Vector3 v = body ? body->velocity() : engine::Vec3::zero;
        const float length = engine::Magnitude(v);
        // The blend values come from the body's real motion as seen from its own heading. Facing
        // +z and moving along +x gives Horizontal 1 and Vertical 0, a step to the right.
        v = length < kTiny ? engine::Vec3::zero : v / length;
        // Flattened after normalising, so a mostly vertical motion shrinks: (1, -9, 0) leaves
        // about 0.11 in x, whose square of 0.012 is below 0.05, and both values become 0.
        v.y = 0;
        const engine::Vector3 local = transform()->InverseTransformDirection(v);
        if (engine::SqrMagnitude(local) < 0.05f) {
            SetFloat("Horizontal", 0);
            SetFloat("Vertical", 0);
        } else {
            SetFloat("Horizontal", local.x);
            SetFloat("Vertical", local.z);
        }
    } else {
        SetFloat("Horizontal", dir.x);
        SetFloat("Vertical", dir.y);
    }
    inputDirection = NormalisedOrZero(dir);
}

void PlayerMovement::OnInputEvent(const std::string& action, int /*buttonState*/) {
    if (!InMovementState()) return;
    const UNITSTATE state = State();
    // Only a request is stored; the jump itself happens in the next physics step. The grounded
    // flag keeps the two requests apart, and both are taken before the attack check below, so a
    // pending attack does not block them.
    if (action == "Jump" && _isGrounded && state != UNITSTATE::JUMPING) JumpNextFixedUpdate = true;
    if (action == "Jump" && !_isGrounded && state == UNITSTATE::JUMPING) doubleJumpNextFixedUpdate = true;
    PlayerCombat* combat = Combat();
    if (combat && combat->lastAttackButtonPressedTime != 0.f) {
        inputDirection = {0, 0};
        return;
    }
    if (action == "Run" && tempMovementType == CombatControllerType::SemiAutoFighting) {
        // Forces the stick forward without normalising. InputVelocity does that later, so a
        // sideways (1, 1) still moves at the set speed, as (0.71, 0.71).
        inputDirection.y = 1;
        SetFloat("Vertical", 1);
        if (Contains(RunStates, State()) && State() != UNITSTATE::RUN) {
            SetState(UNITSTATE::RUN);
            Report("player sprinted");
        }
    }
}
