#pragma once
// A parking spot where one vehicle stands ready for the player: on start-up it picks a vehicle
// template (its own, the next of its list in a turn shared by every spot, a police one of a star
// level, else a random traffic template loaded by name), creates the vehicle as its child and
// sets it up as an empty, engine-off public vehicle that is not culled by default.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

class IdleCarPositioningInEnvironmentHandler : public engine::Component {
    SKY_COMPONENT(IdleCarPositioningInEnvironmentHandler, engine::Component)
public:
    engine::TemplateRef _carPrefab;
    bool doOverrideCars = false;
    std::vector<engine::TemplateRef> carsToInstantiate;
    bool isPoliceCar = false;
    int currentStarNo = 2;
    engine::Vector3 carPositionOffset{0.f, 0.5f, 0.f};
    bool doReplicateRotations = false;
    bool doAddVehicleCheckPointScript = false;
    bool instantiateDriverOnStart = false;
    bool dontDisableWhenOutOfDistance = true;
    engine::Ref<engine::GameObject> instantiatedCarInstance;
    // The place in the turn of `carsToInstantiate`, shared by every spot.
    static inline int currentCarToInstantiateCount = 0;

    // The template this spot uses (stored in `_carPrefab`); none when nothing applies.
    engine::TemplateRef carRefFromPrefabs();
    // Creates the vehicle under the spot and parks it; nothing for a missing template.
    void InstantiateVehicle(const engine::TemplateRef& prefab);
    void LoadVehiclesFromResourcesAndInstantiate(const std::string& assetName);

    void Start() override;

private:
    engine::Routine LoadAndInstantiate(std::string assetName);
};
