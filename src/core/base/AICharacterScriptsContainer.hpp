/*
 * Gathers references to the components and transforms of an AI character on top of those in the
 * base registry, so other code can reach them from one object. The classes are only forward
 * declared, which keeps this widely useful header light; a source file that works with a member
 * must include that class's own header.
 */
#pragma once
// The registry of one non-player character.
#include "core/base/CharacterScriptsContainer.hpp"

class AICharacterMovementController;
class AIAdvanceController;
class DistanceFromPlayerController;
class EnemyAI;
class AIShootingController;
class ExtraRidingGadgetsController;
class AIDriveVehicle;
class RagdollDataContainer;
class GadgetsIKController;
class ParticleEffectsController;
class WayPointGroup;
class HandWeaponsContainer;
class ICharacterBrain;

class AICharacterScriptsContainer : public CharacterScriptsContainer {
    // The second argument repeats the base class above; change the two together.
    SKY_COMPONENT(AICharacterScriptsContainer, CharacterScriptsContainer)
public:
    // References start out unset, so test one before using it.
    engine::Ref<AICharacterMovementController> aICharacterMovementController;
    engine::Ref<AIAdvanceController> aIAdvanceController;
    engine::Ref<DistanceFromPlayerController> distanceFromPlayerController;
    engine::Ref<EnemyAI> enemyAI;
    engine::Ref<AIShootingController> aIShootingController;
    engine::Ref<ExtraRidingGadgetsController> extraRidingGadgetsController;
    engine::Ref<AIDriveVehicle> aiDriveVehicle;
    engine::Ref<RagdollDataContainer> ragdollDataContainer;
    engine::Ref<GadgetsIKController> gadgetsIKController;
    engine::Ref<ParticleEffectsController> particleEffectsController;
    engine::Ref<engine::Transform> rootTransformFroRagdol;
    engine::Ref<engine::Transform> pelvisTransform;
    engine::Ref<engine::Transform> shadowTransform;
    engine::Ref<engine::Transform> gunsParentTransform;
    engine::Ref<WayPointGroup> wayPointGroup;
    engine::Ref<HandWeaponsContainer> handWeaponsContainer;

    // The brain as the close-combat enemy reaches it (the character's own layer knows its class).
    ICharacterBrain* characterBrain() const;
};
