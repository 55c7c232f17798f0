#pragma once
// The registry of a selectable player character, reached through its static instance;
// nearly every subsystem finds the player's parts through it.
#include "core/base/CharacterScriptsContainer.hpp"

namespace engine {
class LineRenderer;
}  // namespace engine

class PlayerAdvanceController;
class PlayerMovement;
class PlayerCombat;
class PlayerShootingController;
class PlayerFlyingController;
class WeaponSelector;
class UnitState;
class CharacterIK;
class WallClimbingController;
class Grappling;
class CycleCharacterIKController;
class PlayerRagdollController;
class RootMotionTransformController;
class RootMotionControllerAnimatorMove;
class PlayerSwimmingController;
class DriveVehicle;
class CM_CameraConfig;

// The character registry's animator, hub, body, capsule and health, and the player's own parts.
class PlayerCharacterScriptsContainer : public CharacterScriptsContainer {
    SKY_COMPONENT(PlayerCharacterScriptsContainer, CharacterScriptsContainer)
public:
    int totalNumberOfAnimatorLayers = 10;
    engine::Ref<PlayerAdvanceController> playerAdvanceController;
    engine::Ref<PlayerMovement> playerMovement;
    engine::Ref<PlayerCombat> playerCombat;
    engine::Ref<PlayerShootingController> shootingController;
    engine::Ref<PlayerFlyingController> playerFlyingController;
    engine::Ref<WeaponSelector> weaponSelector;
    engine::Ref<UnitState> unitState;
    engine::Ref<CharacterIK> characterIK;
    engine::Ref<WallClimbingController> wallClimbingController;
    engine::Ref<Grappling> grapplingComponent;
    engine::Ref<CycleCharacterIKController> cycleCharacterIKController;
    engine::Ref<PlayerRagdollController> playerRagdollController;
    engine::Ref<RootMotionTransformController> rootMotionTransformController;
    engine::Ref<RootMotionControllerAnimatorMove> rootMotionControllerAnimatorMove;
    engine::Ref<PlayerSwimmingController> playerSwimmingController;
    engine::Ref<engine::Transform> transformForPistalAngleCalculation;
    engine::Ref<DriveVehicle> driveVehicle;
    engine::Ref<CM_CameraConfig> cameraConfig;
    engine::Ref<engine::GameObject> glidderObject;
    engine::Ref<engine::Transform> lightWeaponBone;
    engine::Ref<engine::Transform> grapplingHandReference;
    engine::Ref<engine::LineRenderer> grapplingLineRenderer;
    engine::Ref<engine::GameObject> mobilePhoneMesh;
    engine::Ref<engine::GameObject> jetPackGameobject;

    // The current player character's registry: the stored one while it lives, else the
    // first active one in the loaded scenes, else the fallback copy of the scene registry.
    static PlayerCharacterScriptsContainer* Instance();
    // Makes the given registry the static instance.
    static void UpdatePlayerCharacterScriptContainer(PlayerCharacterScriptsContainer* registry);

    void OnEnable() override;

private:
    static inline engine::Ref<PlayerCharacterScriptsContainer> instance;
};
