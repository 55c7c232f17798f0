/*
 * Registers the references of a vehicle with reflection: its body and colliders, AI driving parts,
 * camera settings, health, passengers and smoke objects. The constructor gives the smoke list its
 * starting size, and the rest of the setup is left to whoever fills in the fields.
 */
#include "core/base/VehicleScriptsContainer.hpp"

#include "core/camera/CM_CameraConfig.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIVehicle.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/PassengersInCarController.hpp"
#include "vehicles/TwoWheelerHandReferences.hpp"

SKY_DEFINE_COMPONENT(VehicleScriptsContainer) {
    using V = VehicleScriptsContainer;
    r.Field("_rigidBody", &V::_rigidBody);
    r.Field("mainColliders", &V::mainColliders);
    r.Field("aIVehicle", &V::aIVehicle);
    r.Field("distanceFromPlayerController", &V::distanceFromPlayerController);
    r.Field("cameraConfig", &V::cameraConfig);
    r.Field("aiVehiclePathFollower", &V::aiVehiclePathFollower);
    r.Field("aIVehicleAdvanceController", &V::aIVehicleAdvanceController);
    r.Field("twoWheelerHandReferences", &V::twoWheelerHandReferences);
    r.Field("healthSystem", &V::healthSystem);
    r.Field("passengersCarController", &V::passengersCarController);
    // The list starts with three empty entries from the constructor, so a reader must allow for an
    // entry that was never filled as well as for the length.
    r.Field("smokeObjectList", &V::smokeObjectList);
    // This field and the two after it are registered separately, and nothing here checks them
    // against each other.
    r.Field("fourWheeler", &V::fourWheeler);
    r.Field("twoWheeler", &V::twoWheeler);
    r.Field("vehicleType", &V::vehicleType);
    r.Field("hitAnimator", &V::hitAnimator);
}

// Three empty smoke slots, as a designer's fresh component has.
VehicleScriptsContainer::VehicleScriptsContainer() : smokeObjectList(3) {}
