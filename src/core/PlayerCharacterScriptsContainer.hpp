#pragma once
// The registry of a selectable player character, reached through its static instance;
// nearly every subsystem finds the player's parts through it.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
class CapsuleCollider;
class LineRenderer;
class Rigidbody;
}  // namespace engine

class UnitAnimator;
class HealthSystem;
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

class PlayerCharacterScriptsContainer : public engine::Component {
    SKY_COMPONENT(PlayerCharacterScriptsContainer, engine::Component)
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<UnitAnimator> unitAnimator;
    engine::Ref<engine::Rigidbody> _rigidBody;
    engine::Ref<engine::CapsuleCollider> capsuleCollider;
    engine::Ref<HealthSystem> healthSystem;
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
