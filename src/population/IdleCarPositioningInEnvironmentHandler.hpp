#pragma once
// A parking spot where one vehicle stands ready for the player. The level data places the
// spots; choosing and creating the vehicle comes with the parked vehicles.
#include "engine/Reflect.hpp"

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
};
