/*
 * Makes the player's body limp and brings it back to its feet. Going limp hands the motion from
 * the animator and the main body to the limb bodies. A vehicle throw also stores one push for the
 * pelvis, which the next FixedUpdate applies, and schedules the wake-up; the death variant cancels
 * that wake-up and stays limp. Waking moves the character to where the pelvis lay, restores the
 * limb pose recorded in Awake and starts the get-up animation. EnableControls then returns the
 * unit to IDLE.
 */
#include "player/PlayerRagdollController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerMovement.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "weapons/PlayerShootingController.hpp"

SKY_DEFINE_COMPONENT(PlayerRagdollController) {
    using P = PlayerRagdollController;
    r.Field("Rigidbodys", &P::Rigidbodys);
    r.Field("Colliders", &P::Colliders);
    r.Field("pelvis", &P::pelvis);
    r.Field("_forceMultiplyer", &P::_forceMultiplyer);
    r.Field("ragdollInProgress", &P::ragdollInProgress);
    r.Method("EnableDeathFinalRagdoll", &P::EnableDeathFinalRagdoll);
    r.Method("EnableRagdollEditor", &P::EnableRagdollEditor);
    // Invoke and CancelInvoke refer to this method by the same string, so the three must stay in
    // step.
    r.Method("DisableRagdoll", &P::DisableRagdoll);
    r.Method("DisableControls", &P::DisableControls);
    r.Method("EnableControls", &P::EnableControls);
    // A throw by the vehicle named in the argument (scene wiring and scripts); no argument: limp only.
    r.MethodFn("EnableRagdoll", [](P& self, const engine::Value& arg) {
        const std::optional<std::string> name = engine::ValueToString(arg);
        if (!name) {
            self.EnableRagdoll();
            return;
        }
        engine::GameObject* vehicle = engine::GameObject::Find(*name);
        if (!vehicle) {
            engine::Log::Warning(&self, "EnableRagdoll: no vehicle named " + *name);
            return;
        }
        auto* registry = vehicle->GetComponent<VehicleScriptsContainer>();
        // A vehicle without the script container counts as a four-wheeler. A missing rigid body is
        // passed on as null and throws the player straight up.
        self.EnableRagdoll(registry ? registry->vehicleType : VehicleType::FourWheeler,
                           vehicle->GetComponent<engine::Rigidbody>());
    });
}

PlayerCharacterScriptsContainer* PlayerRagdollController::PCSCInstance() {
    return PlayerCharacterScriptsContainer::Instance();
}

// Must run before the first ragdoll, while the limbs are still in place. The poses are local to
// each bone's parent, so they stay valid wherever the character is moved. Empty entries are
// skipped.
void PlayerRagdollController::Awake() {
    for (const auto& body : Rigidbodys)
        if (engine::Rigidbody* b = body.get())
            rest_.push_back({b->transform(), b->transform()->localPosition(), b->transform()->localRotation()});
}

void PlayerRagdollController::Note(const char* what) {
    engine::Json extra = engine::Json::object();
    if (engine::Rigidbody* p = pelvis.get()) {
        const engine::Vector3 at = p->transform()->position();
        extra["pelvis"] = {at.x, at.y, at.z};
    }
    PlayerReport::Note(what, extra);
}

// ---------------------------------------------------------------- limp

void PlayerRagdollController::EnableRagdoll() {
    // The limbs are released even when there is no registry; the steps after the check on p need
    // it.
    ragdollInProgress = true;
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    if (UnitState* unit = p ? p->unitState.get() : nullptr) unit->SetState(UNITSTATE::Ragdoll);
    for (const auto& body : Rigidbodys)
        if (engine::Rigidbody* b = body.get()) b->isKinematic = false;
    for (const auto& collider : Colliders)
        if (engine::Collider* c = collider.get()) c->SetEnabled(true);
    if (!p) return;
    // An enabled animator would go on posing the bones against the physics.
    if (engine::Animator* animator = p->animator.get()) animator->SetEnabled(false);
    // The capsule encloses the limbs, which would collide with it if it stayed on. The main body
    // is then made kinematic so that it does not fall without its collider.
    if (engine::Collider* capsule = p->capsuleCollider.get()) capsule->SetEnabled(false);
    if (engine::Rigidbody* body = p->_rigidBody.get()) body->isKinematic = true;
}

// The final ragdoll passes false and so leaves the current camera state as it is.
void PlayerRagdollController::PointCameraAtPelvis(bool setState) {
    CM_CameraController* rig = CM_CameraController::Instance();
    engine::Rigidbody* p = pelvis.get();
    if (!rig || !p) return;
    rig->SetFollowTransform(p->transform(), false);
    rig->SetLookAtTransform(p->transform(), true);
    if (setState) rig->SetCurrentCameraState(CameraState::TPSimpleCamera);
}

void PlayerRagdollController::EnableRagdoll(VehicleType vehicleType, engine::Rigidbody* vehicleBody) {
    GameSignals::ControlPanelsOffRequested().Invoke();
    // The limbs must be released before the push, because a kinematic pelvis would not be carried
    // along by a velocity.
    EnableRagdoll();
    if (TimeManager* time = TimeManager::Instance()) time->DoSlowmotion(kSlowMotion);
    PointCameraAtPelvis(true);
    if (vehicleType == VehicleType::TwoWheeler)
        AddForceToPelvisTwoWheeler(vehicleBody);
    else
        AddForceToPelvisFourWheeler(vehicleBody);
    Note("ragdoll thrown");
    Invoke("DisableRagdoll", kWakeDelay);
}

void PlayerRagdollController::EnableDeathFinalRagdoll() {
    // A wake-up left over from an earlier throw would otherwise put the dead player back on their
    // feet.
    CancelWakeUp();
    EnableRagdoll();
    if (TimeManager* time = TimeManager::Instance()) time->DoSlowmotion(kSlowMotion);
    PointCameraAtPelvis(false);
    Note("ragdoll final");
}

void PlayerRagdollController::CancelWakeUp() { CancelInvoke("DisableRagdoll"); }

// ---------------------------------------------------------------- pushes

engine::Vector3 PlayerRagdollController::ThrowVelocity(const engine::Vector3& v) const {
    // Only the horizontal motion is scaled and the upward speed is fixed at 1. A vehicle moving at
    // (10, -2, 4) with a multiplier of 0.5 throws at (5, 1, 2).
    return {v.x * _forceMultiplyer, 1.f, v.z * _forceMultiplyer};
}

void PlayerRagdollController::AddForceToPelvisFourWheeler(const engine::Rigidbody* vehicleBody) {
    // Without a vehicle body the result is (0, 1, 0), a small hop on the spot.
    SetVelocity(ThrowVelocity(vehicleBody ? vehicleBody->velocity() : engine::Vec3::zero));
}

void PlayerRagdollController::AddForceToPelvisTwoWheeler(const engine::Rigidbody* vehicleBody) {
    SetVelocity(ThrowVelocity(vehicleBody ? vehicleBody->velocity() : engine::Vec3::zero));
}

// Held back until the physics step; a second call before then replaces the first.
void PlayerRagdollController::SetVelocity(const engine::Vector3& velocity) {
    fixedVelocity = velocity;
    updateVelocity = true;
}

void PlayerRagdollController::FixedUpdate() {
    // The push is given once and the physics takes over from there. Repeating it would hold the
    // pelvis at a constant speed. The request is dropped even when there is no pelvis.
    if (!updateVelocity) return;
    if (engine::Rigidbody* p = pelvis.get()) p->SetVelocity(fixedVelocity);
    updateVelocity = false;
}

// ---------------------------------------------------------------- the wake-up

void PlayerRagdollController::DisableControls() {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    if (!p) return;
    if (auto* c = p->playerMovement.get()) c->SetEnabled(false);
    if (auto* c = p->playerCombat.get()) c->SetEnabled(false);
    if (auto* c = p->wallClimbingController.get()) c->SetEnabled(false);
    if (auto* c = p->shootingController.get()) c->SetEnabled(false);
}

void PlayerRagdollController::RestoreRestPose() {
    for (const RestPose& pose : rest_)
        if (engine::Transform* bone = pose.bone.get()) {
            bone->SetLocalPosition(pose.position);
            bone->SetLocalRotation(pose.rotation);
        }
}

// The order matters: the lying direction is read first, then the character is moved, the limbs are
// frozen and reset, and only then do the capsule and the animator take over again.
void PlayerRagdollController::DisableRagdoll() {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    DisableControls();
    engine::Animator* animator = p ? p->animator.get() : nullptr;
    if (animator) animator->SetBool("Falling", false);

    engine::Transform* self = transform();
    engine::Transform* pelvisBone = pelvis ? pelvis->transform() : nullptr;
    // Which way the body lies, read before the limbs are put back.
    const bool faceDown = pelvisBone && glm::dot(pelvisBone->forward(), engine::Vec3::down) >= 0.f;
    if (pelvisBone && pelvisBone->localPosition() != engine::Vec3::zero) {
        // The character stands where the ragdoll lay.
        const engine::Vector3 old = pelvisBone->localPosition();
        // The pelvis is taken to be a direct child of this object. With an unrotated, unscaled
        // character at (10, 0, 5) and a pelvis offset of (2, 0, 1), the character moves to (12, 0,
        // 6). Zeroing the offset first keeps it from being counted twice, which would put the
        // pelvis at (14, 0, 7).
        pelvisBone->SetLocalPosition(engine::Vec3::zero);
        self->SetPosition(self->TransformPoint(old));
    }
    for (const auto& body : Rigidbodys)
        if (engine::Rigidbody* b = body.get()) {
            b->SetVelocity(engine::Vec3::zero);
            b->isKinematic = true;
        }
    // The limb colliders go off before the capsule comes on, so the two sets are not active
    // together.
    for (const auto& collider : Colliders)
        if (engine::Collider* c = collider.get()) c->SetEnabled(false);
    // Done once the limbs are kinematic, so that physics no longer moves the bones out of the
    // restored pose.
    RestoreRestPose();
    if (p) {
        if (engine::Collider* capsule = p->capsuleCollider.get()) capsule->SetEnabled(true);
        if (engine::Rigidbody* body = p->_rigidBody.get()) {
            body->isKinematic = false;
            body->SetVelocity(engine::Vec3::zero);
        }
        CM_CameraConfig* config = p->cameraConfig.get();
        // Passes on the configured follow and look-at transforms, where the throw had aimed the
        // camera at the pelvis.
        if (GameObjectsContainer* scene = GameObjectsContainer::Instance(); scene && config)
            scene->CurrentPlayer().ChangeCurrentPlayer(config->follow.get(), CurrentPlayerStateEnum::TPCombatMode,
                                                       config->lookAt.get());
    }
    GameSignals::FlyingModeOffRequested().Invoke();
    GameSignals::ShootingModeRequested().Invoke(false);
    if (animator) {
        // Switched on first: the engine's animator starts from its defaults when enabled again,
        // which would drop the trigger set before it.
        animator->SetEnabled(true);
        // 1 for lying face down, 0 otherwise. It is written before the trigger so that the value
        // is in place when the get-up starts.
        animator->SetFloat("WakeFromRagdollIndex", faceDown ? 1.f : 0.f);
        animator->SetTrigger("WakeFromRagdoll");
    }
    ragdollInProgress = false;
    Note("ragdoll woke");
    GameSignals::RadioOffRequested().Invoke();
}

void PlayerRagdollController::EnableControls() {
    GameSignals::ShootingModeRequested().Invoke(false);
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    if (PlayerMovement* movement = p ? p->playerMovement.get() : nullptr) SetAnimatorLayer(movement->layersToEnable);
    // Ragdoll is not among PlayerMovement's default movement or rotation states, so that class
    // neither walks, jumps nor turns the player while it lasts; IDLE lifts this.
    if (UnitState* unit = p ? p->unitState.get() : nullptr) unit->SetState(UNITSTATE::IDLE);
    Note("player got up");
}

// Leaves root motion off, whereas PlayerMovement's method of the same name switches it on. The
// fields are set before UpdateLayers so that the update uses them.
void PlayerRagdollController::SetAnimatorLayer(const std::vector<int>& layers) {
    PlayerCharacterScriptsContainer* p = PCSCInstance();
    PlayerAdvanceController* mode = p ? p->playerAdvanceController.get() : nullptr;
    if (!mode) return;
    mode->doApplyRootMotion = false;
    mode->layersToEnable = layers;
    mode->UpdateLayers();
}
