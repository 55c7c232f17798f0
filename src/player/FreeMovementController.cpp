/*
 * Moves the player's rigidbody where the camera points, so pushing forward while looking up
 * climbs. In each physics step InputStep turns the axes and the camera's directions into m_Move,
 * then Move makes a velocity of it and tells the animator, the root motion switch and the camera
 * rig whether the player is moving. The other player components are reached through a shared
 * registry, and each may be missing. Besides movement, the code shows or hides the weapons with
 * their matching effects, and shuts the player down on death.
 */
#include "player/FreeMovementController.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/EnemyManager.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitAnimator.hpp"
#include "weapons/WeaponSelector.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(FreeMovementController) {
    using F = FreeMovementController;
    r.Field("walkSpeed", &F::walkSpeed);
    r.Field("runSpeed", &F::runSpeed);
    r.Field("flyingHandFootEffects", &F::flyingHandFootEffects);
    r.Field("layersToEnable", &F::layersToEnable);
    r.Field("isSprinting", &F::isSprinting);
    r.Field("lookUpOrDownValue", &F::lookUpOrDownValue);
    r.Field("doUpdateAnimatorLayers", &F::doUpdateAnimatorLayers);
    r.Field("isDead", &F::isDead);
    r.Method("UpdateAnimatorLayers", &F::UpdateAnimatorLayers);
    r.Method("HideWeapons", &F::HideWeapons);
    r.Method("ShowWeapons", &F::ShowWeapons);
    r.Method("Death", &F::Death);
}

namespace {

// Prefers the camera of the rig and falls back to the engine's main camera. Null means there is
// neither, and InputStep then produces no movement.
const engine::Transform* MainCameraTransform() {
    CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr;
    engine::Camera* camera = rig ? rig->mainCamera.get() : nullptr;
    if (!camera) camera = engine::Camera::main();
    return camera ? camera->transform() : nullptr;
}

}  // namespace

// Mode, Body and Hub build on this and return null when the registry or the entry is absent, so
// their callers test the pointer before use.
PlayerCharacterScriptsContainer* FreeMovementController::Registry() const {
    return PlayerCharacterScriptsContainer::Instance();
}

PlayerAdvanceController* FreeMovementController::Mode() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->playerAdvanceController.get() : nullptr;
}

engine::Rigidbody* FreeMovementController::Body() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->_rigidBody.get() : nullptr;
}

UnitAnimator* FreeMovementController::Hub() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->unitAnimator.get() : nullptr;
}

// ---------------------------------------------------------------- pure rules

float FreeMovementController::PitchFromEuler(float eulerX) { return eulerX > 70.f ? eulerX - 360.f : eulerX; }

// A linear map clamped to -1..1: pitch 10 gives 0, -40 gives 1 and 60 gives -1; steeper angles
// stay at the ends.
float FreeMovementController::UpDownFromPitch(float pitch) {
    return engine::Mathf::Clamp(pitch * -0.02f + 0.2f, -1.f, 1.f);
}

float FreeMovementController::TurnValue(const engine::Transform& character, const engine::Vector3& move) {
    engine::Vector3 m = move;
    if (engine::Magnitude(m) > 1.f) m = glm::normalize(m);
    engine::Vector3 local = character.InverseTransformDirection(m);
    // Flattened against the world's up, as the character stands upright.
    local -= engine::Vec3::up * glm::dot(local, engine::Vec3::up);
    // Straight ahead gives 0 and directly to the right gives (π/2)/3, about 0.52. The whole range
    // is about -1.05 to 1.05, and a zero move gives 0.
    return std::atan2(local.x, local.z) / 3.f;
}

// Only the direction of the input counts, not its length, so a diagonal is no faster than straight
// ahead. The result is speed times step: 500 with a step of 0.02 gives a length of 10.
engine::Vector3 FreeMovementController::MoveVelocity(const engine::Vector3& direction, float speed, float step) {
    return engine::SafeNormalize(direction) * speed * step;
}

// ---------------------------------------------------------------- switching

void FreeMovementController::OnDisable() { ShowEffects(false, false); }

// The fields are filled first and UpdateLayers is called last, so that it finds the whole request
// in place.
void FreeMovementController::SendLayerRequest() {
    PlayerAdvanceController* mode = Mode();
    if (!mode) return;
    mode->stateToSetToAnimator = AnimatorState();
    mode->doApplyRootMotion = false;
    mode->layersToEnable = layersToEnable;
    mode->UpdateLayers();
}

void FreeMovementController::UpdateAnimatorLayers() {
    if (isActiveAndEnabled())
        SendLayerRequest();
    else
        doUpdateAnimatorLayers = true;
}

void FreeMovementController::ShowEffects(bool show, bool exceptLastTwo) {
    const size_t n = flyingHandFootEffects.size();
    // With five effects and exceptLastTwo set, indexes 0 to 2 are switched. The n >= 2 test
    // matters because n - 2 is unsigned and would wrap to a huge number for shorter lists.
    const size_t end = exceptLastTwo ? (n >= 2 ? n - 2 : 0) : n;
    for (size_t i = 0; i < end; ++i)
        if (engine::GameObject* effect = flyingHandFootEffects[i].get()) effect->SetActive(show);
}

// Effects show while the weapons are hidden, and ShowWeapons reverses both. Neither touches the
// last two effects, but the call in OnDisable does reach them.
void FreeMovementController::HideWeapons() {
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (WeaponSelector* rack = p->weaponSelector.get()) rack->hideweapons = true;
    ShowEffects(true, true);
}

void FreeMovementController::ShowWeapons() {
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (WeaponSelector* rack = p->weaponSelector.get()) rack->hideweapons = false;
    ShowEffects(false, true);
}

void FreeMovementController::Death() {
    if (isDead) return;
    // Set before anything else, so a second call during or after the shutdown returns at once.
    isDead = true;
    UnitAnimator* hub = Hub();
    StopAllCoroutines();
    if (hub) hub->StopAllCoroutines();
    CancelInvoke();
    if (engine::Rigidbody* body = Body()) body->SetVelocity(engine::Vec3::zero);
    if (hub) hub->SetAnimatorBool("Death", true);
    EnemyManager::PlayerHasDied();
    // The animator hub is disabled only after the Death flag has gone through it, and this
    // component goes last, once the body has been stopped and the enemies' AI switched off.
    if (hub) hub->SetEnabled(false);
    SetEnabled(false);
}

// ---------------------------------------------------------------- each physics step

void FreeMovementController::FixedUpdate() {
    float upDown = 0.f;
    // Must come before Move: it fills upDown, m_Move and isSprinting, which Move reads.
    InputStep(upDown);
    Move(m_Move, upDown);
    LateStep();
}

void FreeMovementController::InputStep(float& upDown) {
    UnitAnimator* hub = Hub();
    inputDirection = {engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
    upDown = engine::Input::GetAxis("UpDown");
    isSprinting = engine::Input::GetButton("Sprint");
    // Sprinting is always full forward.
    if (isSprinting) inputDirection.y = 1.f;
    if (hub) hub->SetAnimatorBool("Run", isSprinting);

    const engine::Transform* camera = MainCameraTransform();
    // While the up/down axis is held it drives the animator's UpDown directly, and
    // lookUpOrDownValue keeps its last value. Otherwise the camera's pitch supplies both.
    if (upDown != 0.f) {
        if (hub) hub->SetAnimatorFloat("UpDown", upDown);
    } else {
        // Euler angles above 70 are taken as negative: 350 becomes -10, while 30 stays 30. Without
        // a camera the value is 0.
        lookUpOrDownValue = camera ? PitchFromEuler(engine::EulerAngles(camera->rotation()).x) : 0.f;
        if (hub) {
            hub->SetAnimatorFloat("aimmingAngleY", lookUpOrDownValue);
            hub->SetAnimatorFloat("UpDown", UpDownFromPitch(lookUpOrDownValue));
        }
    }
    engine::Vector3 forward{0, 0, 0}, right{0, 0, 0};
    if (camera) {
        forward = camera->forward();
        // Normalizing a vector of almost no length would divide by nearly zero and could spread
        // NaN into the velocity.
        forward = engine::Magnitude(forward) < 0.00001f ? engine::Vec3::zero : glm::normalize(forward);
        right = camera->right();
    }
    // The camera's forward keeps its vertical part, which is what makes looking up climb. Both
    // axes at full give a length of about 1.41, which MoveVelocity levels out.
    m_Move = inputDirection.y * forward + inputDirection.x * right;
}

void FreeMovementController::Move(const engine::Vector3& move, float upDown) {
    PlayerCharacterScriptsContainer* p = Registry();
    if (engine::Animator* animator = p ? p->animator.get() : nullptr)
        animator->SetFloat("Turn", TurnValue(*transform(), move), 0.1f, engine::Time::fixedDeltaTime());

    engine::Rigidbody* body = Body();
    engine::Vector3 velocity{0, 0, 0};
    if (body && !body->isKinematic) {
        // The up/down axis is added before normalizing, so climbing takes its share of the speed
        // instead of adding to it.
        const engine::Vector3 m(move.x, LimitRise(move.y + upDown), move.z);
        velocity = MoveVelocity(m, isSprinting ? runSpeed : walkSpeed, engine::Time::fixedDeltaTime());
        body->SetVelocity(velocity);
    }
    // A missing or kinematic body leaves the velocity at zero and so counts as standing still.
    const bool moving = engine::SqrMagnitude(velocity) > 0.f;
    PlayerAdvanceController* mode = Mode();
    CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr;
    // Root motion is on only while still, so the animation and the body's velocity do not both
    // carry the player.
    if (mode) mode->SetApplyRootMotion(!moving);
    if (rig) rig->SetCurrentCameraState(moving ? CameraState::TPFlyingCamera_Running : CameraState::TPFlyingCamera);
    // Sends the squared length: a velocity of length 3 arrives as 9, so animator thresholds must
    // be squared as well.
    if (UnitAnimator* hub = Hub()) hub->SetAnimatorFloat("MovementSpeed", engine::SqrMagnitude(velocity));
    // Reports only the change between moving and still, not every physics step.
    if (moving != wasMoving_) {
        wasMoving_ = moving;
        const engine::Json detail = {{"velocity", {velocity.x, velocity.y, velocity.z}}};
        PlayerReport::Note(moving ? MovingNote() : StillNote(), detail);
    }
}
