/*
 * Keeps the parts of one vehicle together as references, so code holding this component reaches
 * the body, colliders, AI parts, health and camera settings without searching for them.
 */
#pragma once
// The registry of one vehicle.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
// Only references to these types are held, so users include the full header of each part they
// call.
class Animator;
class Collider;
class Rigidbody;
}  // namespace engine

class AIVehicle;
class DistanceFromPlayerController;
class CM_CameraConfig;
class AIVehiclePathFollower;
class AIVehicleAdvanceController;
class TwoWheelerHandReferences;
class HealthSystem;
class PassengersInCarController;

class VehicleScriptsContainer : public engine::Component {
    SKY_COMPONENT(VehicleScriptsContainer, engine::Component)
public:
    VehicleScriptsContainer();

    engine::Ref<engine::Rigidbody> _rigidBody;
    std::vector<engine::Ref<engine::Collider>> mainColliders;
    engine::Ref<AIVehicle> aIVehicle;
    engine::Ref<DistanceFromPlayerController> distanceFromPlayerController;
    engine::Ref<CM_CameraConfig> cameraConfig;
    engine::Ref<AIVehiclePathFollower> aiVehiclePathFollower;
    engine::Ref<AIVehicleAdvanceController> aIVehicleAdvanceController;
    engine::Ref<TwoWheelerHandReferences> twoWheelerHandReferences;
    engine::Ref<HealthSystem> healthSystem;
    engine::Ref<PassengersInCarController> passengersCarController;
    std::vector<engine::Ref<engine::GameObject>> smokeObjectList;
    // Both wheel records are present on every vehicle, whatever vehicleType says, so check the
    // type before relying on either.
    FourWheeler fourWheeler;
    TwoWheeler twoWheeler;
    VehicleType vehicleType = VehicleType::FourWheeler;
    engine::Ref<engine::Animator> hitAnimator;
};
