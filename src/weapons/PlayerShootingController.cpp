/*
 * Drives the player's body, turning, aim and camera state in shooting mode. Input events arrive
 * while the component is enabled and mostly leave something behind: a direction, a jump request, a
 * running aim timer. Update uses the aim to turn the player and choose the camera state, while
 * FixedUpdate tests the ground and then jumps, lands, walks or falls. The unit state held by the
 * player registry links the two, since the lists RotationStates and MovementStates decide in which
 * states each may act. Parts are looked up at each use, and a missing one skips its step.
 */
#include "weapons/PlayerShootingController.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/Extensions.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Layers.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/UnitAnimator.hpp"
#include "weapons/PlayerGunsBaseInformation.hpp"
#include "weapons/WeaponSelector.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(PlayerShootingController) {
    using P = PlayerShootingController;
    r.Field("walkSpeed", &P::walkSpeed);
    r.Field("runSpeed", &P::runSpeed);
    r.Field("JumpForce", &P::JumpForce);
    r.Field("rotationSpeed", &P::rotationSpeed);
    r.Field("rotationSpeedInAim", &P::rotationSpeedInAim);
    r.Field("jumpRotationSpeed", &P::jumpRotationSpeed);
    r.Field("lookAheadDistance", &P::lookAheadDistance);
    r.Field("landRecoveryTime", &P::landRecoveryTime);
    r.Field("CollisionLayer", &P::CollisionLayer);
    r.Field("WallsLayer", &P::WallsLayer);
    r.Field("jumpUpVoice", &P::jumpUpVoice);
    r.Field("jumpLandVoice", &P::jumpLandVoice);
    r.Field("RotationStates", &P::RotationStates);
    r.Field("MovementStates", &P::MovementStates);
    r.Field("layersToEnable", &P::layersToEnable);
    r.Field("horizontalAimSensitivity", &P::horizontalAimSensitivity);
    r.Field("horizontalAimSensitivityText", &P::horizontalAimSensitivityText);
    r.Field("rotationSpeedFromTouch", &P::rotationSpeedFromTouch);
    r.Field("isAiming", &P::isAiming);
    r.Field("aimResetTime", &P::aimResetTime);
    r.Method("SetAim", &P::SetAim);
    r.Method("Death", &P::Death);
    r.Method("CancelJump", &P::CancelJump);
}

namespace {
// Brings the angle into the range above -180 up to 180, so that looking slightly past level does
// not jump by a full turn: 350 becomes -10, while 30 and 180 stay as they are.
float PitchOf(const engine::Transform* t) {
    float x = t->eulerAngles().x;
    while (x < 0) x += 360.f;
    return x > 180.f ? x - 360.f : x;
}
}  // namespace

// ---------------------------------------------------------------- look-ups

PlayerCharacterScriptsContainer* PlayerShootingController::Registry() const {
    return PlayerCharacterScriptsContainer::Instance();
}

engine::Rigidbody* PlayerShootingController::Body() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->_rigidBody.get() : nullptr;
}

UNITSTATE PlayerShootingController::State() const {
    PlayerCharacterScriptsContainer* p = Registry();
    UnitState* unit = p ? p->unitState.get() : nullptr;
    // Without a registry or a unit state the player counts as idle, so the state lists are still
    // tested against a real value.
    return unit ? unit->currentState : UNITSTATE::IDLE;
}

void PlayerShootingController::SetState(UNITSTATE state) {
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (UnitState* unit = p->unitState.get()) unit->SetState(state);
}

bool PlayerShootingController::InMovementStates() const {
    // The list is data: a state left out of it blocks input and movement, and an empty list blocks
    // them altogether.
    return std::find(MovementStates.begin(), MovementStates.end(), State()) != MovementStates.end();
}

bool PlayerShootingController::InRotationStates() const {
    return std::find(RotationStates.begin(), RotationStates.end(), State()) != RotationStates.end();
}

void PlayerShootingController::SetBool(const char* name, bool value) {
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (UnitAnimator* hub = p->unitAnimator.get()) hub->SetAnimatorBool(name, value);
}

void PlayerShootingController::SetFloat(const char* name, float value) {
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (UnitAnimator* hub = p->unitAnimator.get()) hub->SetAnimatorFloat(name, value);
}

void PlayerShootingController::SetTrigger(const char* name) {
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (UnitAnimator* hub = p->unitAnimator.get()) hub->SetAnimatorTrigger(name);
}

engine::Transform* PlayerShootingController::MainCamera() const {
    CM_CameraController* rig = CM_CameraController::Instance();
    // The rig's camera comes first and the engine's main camera stands in for it. The result can
    // still be null, which callers must test.
    engine::Camera* camera = rig && rig->mainCamera ? rig->mainCamera.get() : engine::Camera::main();
    return camera ? camera->transform() : nullptr;
}

// ---------------------------------------------------------------- queries

bool PlayerShootingController::IsRunning() const { return State() == UNITSTATE::RUN; }

void PlayerShootingController::SetAim(bool value) {
    // Update calls this with false in every frame in which the aim timer stands at 0, so without
    // this return the animator would be written and a camera change requested each time.
    if (value == isAiming) return;
    isAiming = value;
    if (GameStateController* state = GameStateController::Instance()) state->isAiming = value;
    SetBool("aimming", value);
    // Update carries the change out, and does so in a rotation state; until then the request stays
    // pending.
    isChangeInCameraMode = true;
}

int PlayerShootingController::GetCurrentWeaponProjectileCount() {
    // A gun normally registers itself when it is enabled. If none has, the rack's current one is
    // taken and kept for later calls; with no gun at all the answer is 1.
    if (!playerGunsBaseInformation)
        if (PlayerCharacterScriptsContainer* p = Registry())
            if (WeaponSelector* rack = p->weaponSelector.get()) playerGunsBaseInformation = rack->GetCurrentWeapon();
    PlayerGunsBaseInformation* gun = playerGunsBaseInformation.get();
    return gun ? gun->projectilecount : 1;
}

void PlayerShootingController::Death() {
    // The flag stops turning, movement and most input, but not the ground test, the aim timer or
    // the animator's pitch. The velocity is cleared once, here, because no movement step will do
    // it afterwards.
    isDead = true;
    if (engine::Rigidbody* body = Body()) body->SetVelocity({0, 0, 0});
}

// ---------------------------------------------------------------- enable

void PlayerShootingController::OnEnable() {
    // The listeners capture this, and are registered under it as their key so that OnDisable can
    // take out exactly these. Without that removal a disabled controller would go on receiving
    // input, and enabling it again would add a second set.
    InputsHandler::OnInputEvent.AddListener(
        [this](const std::string& name, BUTTONSTATE state) { OnInputEvent(name, state); }, this);
    InputsHandler::onDirectionInputEvent.AddListener(
        [this](engine::Vector2 direction, bool doubleTap) { OnDirectionInputEvent(direction, doubleTap); }, this);
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (PlayerAdvanceController* modes = p->playerAdvanceController.get()) {
            // These fields are set before UpdateLayers, which takes no arguments and so has to
            // find the new layers in place.
            modes->stateToSetToAnimator = CurrentPlayerStateEnum::TPShootingMode;
            modes->doApplyRootMotion = false;
            modes->layersToEnable = layersToEnable;
            modes->UpdateLayers();
        }
    SetTrigger("TakeOutGun");
    if (GameStateController* state = GameStateController::Instance()) state->isTargetSetted = false;
}

void PlayerShootingController::OnDisable() {
    InputsHandler::OnInputEvent.RemoveListeners(this);
    InputsHandler::onDirectionInputEvent.RemoveListeners(this);
}

// ---------------------------------------------------------------- input

void PlayerShootingController::OnInputEvent(const std::string& buttonName, BUTTONSTATE state) {
    if (buttonName == "Fire") {
        // Before any state test: even dead or busy, Fire turns to the aim and starts aiming.
        if (!isAiming)
            if (PlayerCharacterScriptsContainer* p = Registry())
                if (PlayerAdvanceController* modes = p->playerAdvanceController.get())
                    if (CM_CameraController* rig = CM_CameraController::Instance())
                        modes->TurnToTargetDirection(rig->cameraShootingPoint.get(), true, 10.f);
        SetAim(true);
        // Each Fire event starts the time afresh, so aiming ends aimResetTime after the last one.
        // A reset time of 0 ends it in the next Update.
        timeLastAim = aimResetTime;
    }
    if (!InMovementStates() || isDead) return;
    // Events are not tied to physics steps, so the jump is noted here and made in the next
    // FixedUpdate that gets past its state tests. The ground flag is the one from the last physics
    // step.
    if (buttonName == "Jump" && state == BUTTONSTATE::PRESS && _isGrounded && State() != UNITSTATE::JUMPING)
        JumpNextFixedUpdate = true;
    if (buttonName == "Run") {
        // The direction is set along with the state, because MoveGrounded moves nobody whose
        // direction is zero. The sideways part is kept.
        inputDirection.y = 1;
        SetFloat("Vertical", 1);
        SetState(UNITSTATE::RUN);
    }
}

void PlayerShootingController::OnDirectionInputEvent(engine::Vector2 direction, bool doubleTap) {
    if (!InMovementStates() || isDead) return;
    SetFloat("Horizontal", direction.x);
    SetFloat("Vertical", direction.y);
    // The direction holds until another event replaces it, so stopping needs an event with a zero
    // direction. Events refused above leave the old one in force.
    inputDirection = direction;
    if (doubleTap && (direction.x != 0.f || direction.y != 0.f) && _isGrounded) SetState(UNITSTATE::RUN);
}

// ---------------------------------------------------------------- frame

void PlayerShootingController::Update() {
    // The aiming flag starts set; the first frame clears it, so the mode opens on the plain camera.
    if (!firstFrameDone_) {
        firstFrameDone_ = true;
        // The timer is tested so that a Fire event received before the first frame keeps its aim.
        if (timeLastAim <= 0) SetAim(false);
    }
    CM_CameraController* rig = CM_CameraController::Instance();
    if (InRotationStates() && !isDead) {
        // Without a rig this stands for a state that is neither of the two shooting cameras, so
        // both tests below see a change to make.
        const CameraState live = rig ? rig->CurrentCameraState() : CameraState::TPSimpleCamera;
        GameStateController* game = GameStateController::Instance();
        if (isAiming) {
            tempCameraStateToSet = CameraState::TPShootingAimCamera;
            if (live != CameraState::TPShootingAimCamera) {
                // Aiming starts from the camera's yaw and not from the angle of the last aim, so
                // the player turns to where the view already points. This repeats until the rig
                // reports the aim camera; from then on the mouse alone moves the angle.
                if (engine::Transform* cam = MainCamera()) tempAimRotation = cam->eulerAngles().y;
                isChangeInCameraMode = true;
            }
            tempAimRotation += engine::Input::GetAxis("Mouse X");
            if (engine::Text* label = rotationSpeedFromTouch.get()) label->SetText(std::to_string(tempAimRotation));
            engine::Transform* t = transform();
            // The share of the remaining turn made in this frame: 0.02 s at a speed of 10 gives
            // 0.2, so 90 degrees to go become 72. The clamp keeps a long frame from turning past
            // the target.
            const float blend = engine::Mathf::Clamp01(engine::Time::deltaTime() * rotationSpeedInAim);
            const engine::Quaternion next = glm::slerp(t->rotation(), engine::Euler(0, tempAimRotation, 0), blend);
            t->SetRotation(PlayerAdvanceController::YawOnly(next, t->rotation()));
        } else {
            tempCameraStateToSet = CameraState::TPShootingSimpleCamera;
            if (live != CameraState::TPShootingSimpleCamera) isChangeInCameraMode = true;
            // Outside aiming the player turns while a direction is given, so the camera can circle
            // a standing player.
            if (inputDirection.x != 0.f || inputDirection.y != 0.f)
                if (PlayerCharacterScriptsContainer* p = Registry())
                    if (PlayerAdvanceController* modes = p->playerAdvanceController.get())
                        if (rig) modes->TurnToTargetDirection(rig->cameraShootingPoint.get(), false, turnSpeed());
        }
        if (game) game->isTargetSetted = false;
        // Requests from SetAim and from the tests above meet in this one flag, so the rig is told
        // once per frame at most.
        if (isChangeInCameraMode) {
            if (rig) rig->SetCurrentCameraState(tempCameraStateToSet);
            isChangeInCameraMode = false;
        }
    }
    // The clamp makes the test for exactly 0 below work: 0.01 s left and a frame of 0.016 s give
    // 0, not -0.006. Since the aim is cleared whenever the timer is 0, code that wants it to last
    // has to set the timer as well as call SetAim. The camera follows in the next Update.
    if (timeLastAim > 0) timeLastAim = std::max(0.f, timeLastAim - engine::Time::deltaTime());
    if (timeLastAim == 0) SetAim(false);
}

void PlayerShootingController::FixedUpdate() {
    if (engine::Slider* slider = horizontalAimSensitivity.get()) {
        // The slider overrides the configured speed at every physics step; the label drops the
        // fraction, so 12.7 reads 12.
        rotationSpeedInAim = slider->value;
        if (engine::Text* label = horizontalAimSensitivityText.get())
            label->SetText(std::to_string(static_cast<int>(rotationSpeedInAim)));
    }
    // Runs first, since the jump, landing and movement steps below read its result, and before the
    // test for death, so the flag stays current then too.
    IsGroundedCheck();
    PlayerCharacterScriptsContainer* p = Registry();
    if (p && p->unitAnimator) {
        SetBool("Run", State() == UNITSTATE::RUN);
        if (engine::Transform* cam = MainCamera()) {
            // The remap turns the sign round: a pitch of 10 gives -10. It needs the signed angle
            // from PitchOf, as 350 lies far outside its range.
            lookUpOrDownValue = MathExtentions::RemapValue(PitchOf(cam), 30.f, -30.f, -30.f, 30.f);
            SetFloat("aimmingAngleY", lookUpOrDownValue);
        }
    }
    if (!InMovementStates() || isDead) return;
    const UNITSTATE state = State();
    if (state == UNITSTATE::DEFEND) return;
    // Returns after the jump, because the ground flag still dates from before take-off and the
    // test below would take the new jump for a landing in the same step.
    if (JumpNextFixedUpdate) {
        Jump();
        return;
    }
    // Reached after a jump, not after walking off an edge; in that case the Falling flag is
    // cleared further down. JUMPING has to be in MovementStates, or the gate above keeps the
    // landing from being noticed.
    if (jumpInProgress && _isGrounded) {
        HasLanded();
        return;
    }
    // LAND holds the player still, as MoveGrounded returns in it, until the recovery time has
    // passed. It too must be in MovementStates for this line to be reached. MoveGrounded reads the
    // state again, so movement can resume in this same step.
    if (state == UNITSTATE::LAND && engine::Time::time() - landTime > landRecoveryTime) SetState(UNITSTATE::IDLE);
    SetBool("isGrounded", _isGrounded);
    if (_isGrounded) SetBool("Falling", false);
    if (_isGrounded)
        MoveGrounded();
    else
        MoveAirborne();
}

// ---------------------------------------------------------------- movement

bool PlayerShootingController::IsGroundedCheck() {
    engine::Rigidbody* body = Body();
    PlayerCharacterScriptsContainer* p = Registry();
    engine::CapsuleCollider* capsule = p ? p->capsuleCollider.get() : nullptr;
    if (!body || !capsule) return _isGrounded = false;
    const engine::Vector3 at = body->position();
    // The lower sphere's centre lies radius - 0.1 above the body's position, so the capsule
    // reaches 0.1 below it: with a radius of 0.4 the centre is at 0.3 and the bottom at -0.1. That
    // margin keeps the player grounded over small gaps.
    _isGrounded = engine::Physics::CheckCapsule(at + capsule->center, at + engine::Vec3::up * (capsule->radius - 0.1f),
                                                capsule->radius, CollisionLayer);
    return _isGrounded;
}

bool PlayerShootingController::WallInFront() {
    engine::Rigidbody* body = Body();
    PlayerCharacterScriptsContainer* p = Registry();
    engine::CapsuleCollider* capsule = p ? p->capsuleCollider.get() : nullptr;
    if (!body || !capsule) return false;
    // The probe steps against the input in world axes, as designed.
    const engine::Vector3 centre = body->position() + engine::Vec3::up * (capsule->radius + 0.1f) -
                                   engine::Vector3(inputDirection.x, 0, inputDirection.y) * lookAheadDistance;
    for (engine::Collider* c : engine::Physics::OverlapSphere(centre, capsule->radius, WallsLayer))
        if (c && (WallsLayer & engine::Layers::Bit(c->gameObject()->layer))) return true;
    return false;
}

engine::Vector3 PlayerShootingController::ViewVelocity(float speed) const {
    const float length = glm::length(inputDirection);
    // Dividing by the length makes a diagonal no faster than a straight line: (1, 1) becomes about
    // (0.71, 0.71). A half-pushed stick also gives full speed. The small limit avoids a division
    // by zero.
    const engine::Vector2 n = length <= 0.00001f ? engine::Vector2(0, 0) : inputDirection / length;
    engine::Transform* cam = MainCamera();
    const engine::Vector3 right = cam ? cam->right() : engine::Vec3::right;
    const engine::Vector3 forward = cam ? cam->forward() : engine::Vec3::forward;
    engine::Vector3 v = speed * (n.x * right + n.y * forward);
    // Flattened after scaling and not stretched again, so a pitched camera slows forward movement:
    // at 30 degrees a speed of 5 becomes about 4.3.
    v.y = 0;
    return v;
}

void PlayerShootingController::MoveGrounded() {
    if (State() == UNITSTATE::LAND) return;
    engine::Rigidbody* body = Body();
    const bool view = tempCameraStateToSet == CameraState::TPShootingSimpleCamera ||
                      tempCameraStateToSet == CameraState::TPShootingAimCamera;
    const float gravityStep = engine::Physics::gravity().y * engine::Time::fixedDeltaTime();
    if (view && body && (inputDirection.x != 0.f || inputDirection.y != 0.f) && !WallInFront()) {
        // Aiming holds the player to walking speed even in RUN. The state read here is the one
        // from before RUN is requested below, so a first step out of idle uses walkSpeed.
        const float speed = State() == UNITSTATE::RUN && !isAiming ? runSpeed : walkSpeed;
        engine::Vector3 v = ViewVelocity(speed);
        if (!body->isKinematic) {
            // ViewVelocity returns no vertical part, so the body's own is put back with one step
            // of gravity added; otherwise each step would cancel a fall.
            v.y = body->velocity().y + gravityStep;
            body->SetVelocity(v);
        }
        const float moved = glm::length(v);
        SetFloat("MovementSpeed", moved);
        SetFloat("MovementSpeedScaledToOne", speed > 0 ? moved / speed : 0.f);
        SetState(UNITSTATE::RUN);
        SetBool("Run", true);
        return;
    }
    // Also taken when a wall blocks the way. The sideways velocity goes to zero at once, so the
    // player does not slide on, while the vertical part is kept.
    if (view && body && !body->isKinematic) body->SetVelocity({0, body->velocity().y + gravityStep, 0});
    if (view) {
        SetFloat("MovementSpeed", 0);
        SetFloat("MovementSpeedScaledToOne", 0);
        SetState(UNITSTATE::IDLE);
    }
    SetBool("Run", false);
}

void PlayerShootingController::MoveAirborne() {
    engine::Rigidbody* body = Body();
    if (!body) return;
    // The limit lies just above zero, so falling begins near the top of a jump. It is set before
    // the wall test, so a player beside a wall falls visibly too.
    if (body->velocity().y < 0.1f && State() != UNITSTATE::KNOCKDOWN) SetBool("Falling", true);
    if (WallInFront()) return;
    const float speed = State() == UNITSTATE::RUN ? runSpeed : walkSpeed;
    engine::Vector3 v = ViewVelocity(speed);
    // The vertical part stays untouched, which keeps the arc of the jump. Without a direction the
    // sideways part becomes zero, so the player drops straight down.
    v.y = body->velocity().y;
    if (!body->isKinematic) body->SetVelocity(v);
}

void PlayerShootingController::Jump() {
    SetState(UNITSTATE::JUMPING);
    // Cleared at once, or the next step would jump again; the flag below is what lets a later
    // grounded step count as a landing.
    JumpNextFixedUpdate = false;
    jumpInProgress = true;
    engine::Rigidbody* body = Body();
    if (body && !body->isKinematic) {
        engine::Vector3 v = body->velocity();
        // JumpForce is used as an upward velocity. It replaces the vertical part instead of adding
        // to it, so each jump starts equally fast, and the sideways part carries on.
        v.y = JumpForce;
        body->SetVelocity(v);
    }
    SetBool("JumpInProgress", true);
    SetBool("Run", false);
    SetTrigger("JumpUp");
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (UnitAnimator* hub = p->unitAnimator.get()) hub->ShowDustEffectJump();
    if (!jumpUpVoice.empty() && body) GlobalAudioPlayer::PlaySFXAtPosition(jumpUpVoice, body->position());
}

void PlayerShootingController::HasLanded() {
    // Cleared first of all, so the landing is handled once and not in every grounded step that
    // follows.
    jumpInProgress = false;
    SetState(UNITSTATE::LAND);
    // The recovery in FixedUpdate is measured from this moment.
    landTime = engine::Time::time();
    SetFloat("MovementSpeed", 0);
    SetFloat("MovementSpeedScaledToOne", 0);
    SetBool("JumpInProgress", false);
    SetBool("JumpKickActive", false);
    SetBool("Falling", false);
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (UnitAnimator* hub = p->unitAnimator.get()) hub->ShowDustEffectLand();
    GlobalAudioPlayer::PlaySFX("FootStep");
    if (engine::Rigidbody* body = Body(); body && !jumpLandVoice.empty())
        GlobalAudioPlayer::PlaySFXAtPosition(jumpLandVoice, body->position());
}
