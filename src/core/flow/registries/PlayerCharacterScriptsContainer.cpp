/*
 * Registers the player's references with reflection and tracks which registry is the current
 * player. A static reference holds the current one: Instance reads it and repairs it when it has
 * died, OnEnable moves it to the registry being enabled, and UpdatePlayerCharacterScriptContainer
 * sets it directly. Registries found or enabled are also stored in GameObjectsContainer, which
 * serves as the last fallback.
 */
#include "core/base/PlayerCharacterScriptsContainer.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "core/flow/GameController.hpp"
#include "core/scene/RootMotionControllerAnimatorMove.hpp"
#include "core/scene/RootMotionTransformController.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/LineRenderer.hpp"
#include "player/CharacterIK.hpp"
#include "player/Grappling.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerFlyingController.hpp"
#include "player/PlayerMovement.hpp"
#include "player/PlayerRagdollController.hpp"
#include "player/PlayerSwimmingController.hpp"
#include "player/UnitAnimator.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "vehicles/CycleCharacterIKController.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/WeaponSelector.hpp"

SKY_DEFINE_COMPONENT(PlayerCharacterScriptsContainer) {
    using P = PlayerCharacterScriptsContainer;
    r.Field("totalNumberOfAnimatorLayers", &P::totalNumberOfAnimatorLayers);
    r.Field("playerAdvanceController", &P::playerAdvanceController);
    r.Field("playerMovement", &P::playerMovement);
    r.Field("playerCombat", &P::playerCombat);
    r.Field("shootingController", &P::shootingController);
    r.Field("playerFlyingController", &P::playerFlyingController);
    r.Field("weaponSelector", &P::weaponSelector);
    r.Field("unitState", &P::unitState);
    r.Field("characterIK", &P::characterIK);
    r.Field("wallClimbingController", &P::wallClimbingController);
    r.Field("grapplingComponent", &P::grapplingComponent);
    r.Field("cycleCharacterIKController", &P::cycleCharacterIKController);
    r.Field("playerRagdollController", &P::playerRagdollController);
    r.Field("rootMotionTransformController", &P::rootMotionTransformController);
    r.Field("rootMotionControllerAnimatorMove", &P::rootMotionControllerAnimatorMove);
    r.Field("playerSwimmingController", &P::playerSwimmingController);
    r.Field("transformForPistalAngleCalculation", &P::transformForPistalAngleCalculation);
    r.Field("driveVehicle", &P::driveVehicle);
    r.Field("cameraConfig", &P::cameraConfig);
    r.Field("glidderObject", &P::glidderObject);
    r.Field("lightWeaponBone", &P::lightWeaponBone);
    r.Field("grapplingHandReference", &P::grapplingHandReference);
    r.Field("grapplingLineRenderer", &P::grapplingLineRenderer);
    r.Field("mobilePhoneMesh", &P::mobilePhoneMesh);
    r.Field("jetPackGameobject", &P::jetPackGameobject);
}

// A live reference is returned without a search. Otherwise the scene is searched and a find is
// remembered, so later calls are cheap again; while nothing is found, each call repeats the
// search. The result can still be null, so callers have to check it.
PlayerCharacterScriptsContainer* PlayerCharacterScriptsContainer::Instance() {
    if (!instance.IsAlive()) {
        // The dead reference is cleared first, so that a search without a find leads to the
        // fallback below.
        instance.Reset();
        if (auto* found = engine::FindObjectOfType<PlayerCharacterScriptsContainer>()) {
            instance = found;
            if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
                scene->SetPermanentPlayerCharacterScriptsContainer(found);
        }
    }
    if (instance) return instance.get();
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    return scene ? scene->permanentPlayerCharacterScriptsContainer() : nullptr;
}

// Changes only the static reference. Unlike OnEnable, it neither stores the registry in
// GameObjectsContainer nor tells GameController.
void PlayerCharacterScriptsContainer::UpdatePlayerCharacterScriptContainer(
    PlayerCharacterScriptsContainer* registry) {
    instance = registry;
}

void PlayerCharacterScriptsContainer::OnEnable() {
    // Has to be worked out before instance is overwritten, since afterwards the old player can no
    // longer be told from this one.
    bool replaced = instance.IsAlive() && instance.get() != this;
    // Skipped when this registry is already the current one; enabling it again then only repeats
    // the GameController call at the end.
    if (!instance.IsAlive() || replaced) {
        instance = this;
        if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
            scene->SetPermanentPlayerCharacterScriptsContainer(this);
        // Taking over from a player that is still alive goes ahead but is logged as an error;
        // filling an empty or dead reference is silent.
        if (replaced) AmbrelDebugExtensions::LogError("Character Instance Changed To Other Player.");
    }
    // Whichever registry is enabled becomes the controlled player.
    if (GameController* flow = GameController::Instance()) flow->SetPlayerCharacterAtRunTime(transform());
}
