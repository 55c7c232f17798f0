#include "player/PlayerRagdollController.hpp"

#include "core/CM_CameraController.hpp"
#include "core/GameController.hpp"
#include "core/GameObjectsContainer.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "core/TimeManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "missions/UIController.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitState.hpp"

SKY_DEFINE_COMPONENT(PlayerRagdollController) {
    using P = PlayerRagdollController;
    r.Field("velocityMultiplier", &P::velocityMultiplier);
    r.Field("twoWheelerPushForce", &P::twoWheelerPushForce);
    r.Field("fourWheelerPushForce", &P::fourWheelerPushForce);
    r.Field("ragdollTime", &P::ragdollTime);
    r.Field("slowMotionLength", &P::slowMotionLength);
    r.Method("DisableRagdoll", &P::DisableRagdoll);
}

void PlayerRagdollController::EnableRagdoll(VehicleType vehicleType, engine::Rigidbody* vehicleBody) {
    PlayerCharacterScriptsContainer* player = GetComponent<PlayerCharacterScriptsContainer>();
    if (UIController* ui = UIController::Instance()) ui->TurnControlPanelsCompletelyOff();
    ragdollInProgress = true;
    if (player && player->unitState) player->unitState->SetState(UNITSTATE::Ragdoll);
    engine::Rigidbody* own = player ? player->_rigidBody.get() : nullptr;
    engine::Transform* pelvis = transform()->Find("Hips");
    engine::Rigidbody* pelvisBody = nullptr;
    for (engine::Rigidbody* limb : gameObject()->GetComponentsInChildren<engine::Rigidbody>(true)) {
        if (limb == own) continue;
        limb->isKinematic = false;
        if (!pelvisBody && pelvis && limb->transform() == pelvis) pelvisBody = limb;
    }
    if (player && player->animator) player->animator->SetEnabled(false);
    if (player && player->capsuleCollider) player->capsuleCollider->SetEnabled(false);
    if (own) own->isKinematic = true;
    if (TimeManager* time = TimeManager::Instance()) time->DoSlowmotion(slowMotionLength);
    if (CM_CameraController* rig = CM_CameraController::Instance(); rig && pelvis) {
        rig->SetFollowTransform(pelvis, true);
        rig->SetLookAtTransform(pelvis, true);
        rig->SetCurrentCameraState(CameraState::TPSimpleCamera);
    }
    if (pelvisBody) {
        engine::Vector3 v = vehicleBody ? vehicleBody->velocity() : engine::Vector3{};
        v.y = 0;
        const float side = vehicleType == VehicleType::TwoWheeler ? twoWheelerPushForce : fourWheelerPushForce;
        const engine::Vector3 away = vehicleBody ? vehicleBody->transform()->right() * side : engine::Vector3{};
        pelvisBody->SetVelocity(v * velocityMultiplier + away + engine::Vector3{0, 1, 0});
    }
    PlayerReport::Note("player ragdolled");
    CancelInvoke("DisableRagdoll");
    Invoke("DisableRagdoll", ragdollTime);
}

void PlayerRagdollController::DisableRagdoll() {
    PlayerCharacterScriptsContainer* player = GetComponent<PlayerCharacterScriptsContainer>();
    for (engine::Rigidbody* limb : gameObject()->GetComponentsInChildren<engine::Rigidbody>(true))
        if (!player || limb != player->_rigidBody.get()) limb->isKinematic = true;
    if (player && player->animator) player->animator->SetEnabled(true);
    if (player && player->capsuleCollider) player->capsuleCollider->SetEnabled(true);
    if (player && player->_rigidBody) player->_rigidBody->isKinematic = false;
    if (player && player->unitState) player->unitState->SetState(UNITSTATE::IDLE);
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        scene->CurrentPlayer().ChangeCurrentPlayer(transform(), CurrentPlayerStateEnum::TPCombatMode, nullptr);
    if (GameController* flow = GameController::Instance()) {
        flow->DisableFlyingMode();
        flow->DisableShootingMode();
    }
    if (engine::Animator* animator = player ? player->animator.get() : nullptr) {
        const int layer = animator->GetLayerIndex("Ragdoll");
        if (layer >= 0) animator->Play("StandUp", layer, 0.f);
    }
    ragdollInProgress = false;
    // TODO(vehicles): the radio resumes once it exists.
    PlayerReport::Note("player stood up");
}
