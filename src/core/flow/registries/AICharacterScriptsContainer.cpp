/*
 * Registers the references of an AI character with reflection, so that they can be reached by
 * name, and hands out the character's brain. The brain is not a reference of its own: it is the
 * advance controller seen through the ICharacterBrain interface.
 */
#include "core/base/AICharacterScriptsContainer.hpp"

#include "player/EnemyAI.hpp"
#include "player/HandWeaponsContainer.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/ParticleEffectsController.hpp"
#include "player/WayPointGroup.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/AIDriveVehicle.hpp"
#include "population/AIShootingController.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/ExtraRidingGadgetsController.hpp"
#include "population/GadgetsIKController.hpp"
#include "population/RagdollDataContainer.hpp"

SKY_DEFINE_COMPONENT(AICharacterScriptsContainer) {
    using A = AICharacterScriptsContainer;
    r.Field("aICharacterMovementController", &A::aICharacterMovementController);
    r.Field("aIAdvanceController", &A::aIAdvanceController);
    r.Field("distanceFromPlayerController", &A::distanceFromPlayerController);
    r.Field("enemyAI", &A::enemyAI);
    r.Field("aIShootingController", &A::aIShootingController);
    r.Field("extraRidingGadgetsController", &A::extraRidingGadgetsController);
    r.Field("aiDriveVehicle", &A::aiDriveVehicle);
    r.Field("ragdollDataContainer", &A::ragdollDataContainer);
    r.Field("gadgetsIKController", &A::gadgetsIKController);
    r.Field("particleEffectsController", &A::particleEffectsController);
    // The string is spelled exactly like the member, odd letters included, so a lookup by name has
    // to use this spelling.
    r.Field("rootTransformFroRagdol", &A::rootTransformFroRagdol);
    r.Field("pelvisTransform", &A::pelvisTransform);
    r.Field("shadowTransform", &A::shadowTransform);
    r.Field("gunsParentTransform", &A::gunsParentTransform);
    r.Field("wayPointGroup", &A::wayPointGroup);
    r.Field("handWeaponsContainer", &A::handWeaponsContainer);
}

// The conversion to the interface needs the controller's full definition, so its header must stay
// included. Replacing aIAdvanceController also changes the brain that callers get.
ICharacterBrain* AICharacterScriptsContainer::characterBrain() const { return aIAdvanceController.get(); }
