#pragma once
// The population manager: its limits and shared settings. Spawning and pooling come
// with the population; for now it holds the limits that the game flow sets and the radius
// within which junction lights run.
#include "core/base/Singleton.hpp"
#include "engine/Math.hpp"

#include <string>
#include <vector>

class AIContoller : public Singleton<AIContoller> {
    SKY_COMPONENT(AIContoller, Singleton<AIContoller>)
public:
    static constexpr int kDefaultAICharacterLayers = 9;

    int maxVehicles = 0;
    int maxHumans = 0;
    int totalNumberOfAICharacterLayers = kDefaultAICharacterLayers;
    // Vehicles farther from the player (metres) skip lights, sounds and wheel effects.
    float distanceToStopAIExtras = 50;
    // Vehicles farther from the player skip their contact rules.
    float distanceToStopCollisionExtras = 50;
    // Template names of pedestrians (also car drivers) and of motorbike riders.
    std::vector<std::string> humansPrefabsStrings;
    std::vector<std::string> twoWheelerDriverPrefabsStrings;
    // Spawned traffic vehicles; entries may be empty.
    std::vector<engine::Ref<engine::GameObject>> vehicleInstancedList;
    // Junction light cycles freeze beyond this distance from the player (metres).
    float areaRadiusToDisableTrafficLightsWorking = 300.f;

    // Pool caps' shares of gangsters, percent of `maxHumans`.
    int maxGangstersInPublicPercentage = 15;
    int maxGangstersShooterInPublicPercentage = 15;
    // Rings in metres around the spawner for placing traffic, pedestrians and police.
    float vehicleTrafficRangeMinDistance = 200.f, vehicleTrafficRangeMaxDistance = 250.f;
    float areaRadiusToGenerateHumanTrafficMin = 50.f;
    float areaRadiusToGeneratePoliceVehicleTraffic = 200.f;
    float policeVehicleTrafficRangeMinDistance = 200.f, policeVehicleTrafficRangeMaxDistance = 250.f;
    float areaRadiusToGeneratePoliceMenTrafficMin = 10.f, areaRadiusToGeneratePoliceMenTrafficMax = 50.f;
    // Template names of traffic vehicles.
    std::vector<std::string> vehiclesPrefabsStrings;
    // The pedestrian pool; entries may be destroyed by others.
    std::vector<engine::Ref<engine::GameObject>> humansInstancedList;
    // Pool sizes (objects created) and the gangsters among them.
    int CurrentInstantiatedHumansCount = 0;
    int CurrentInstantiatedVehiclesCount = 0;
    int CurrentInstantiatedGangstersCount = 0;
    int CurrentInstantiatedGangstersShooterCount = 0;

    int maxGangstersInPublic() const;
    int maxGangstersShooterInPublic() const;

    // The two limits the spawner respects when it creates or re-places vehicles and pedestrians.
    void SetMaxHumanAndPublicValues(int maxTrafficVehicles, int maxPedestrians);

    // The light radius of the manager in the scene (the default without one).
    static float LightRadius();
    // The controlled player (the character, or what it drives) is within the radius of the
    // point; false while there is no player.
    static bool PlayerWithin(const engine::Vector3& point, float radius);
    // Shared settings of the non-player characters (metres unless said otherwise).
    float distanceToAlertOthersSenses = 40.f;
    float policeMenSightDistance = 200.f;
    int totalAICharacterStyles = 6;
    float areaRadiusToGenerateHumanTrafficMax = 100.f;
    float areaRadiusToDisableHumanTraffic = 250.f;
    float areaRadiusToDisablePoliceMenTraffic = 250.f;
    float areaRadiusToDisableVehicleTraffic = 250.f;
    float areaRadiusToDisablePoliceVehicleTraffic = 250.f;
    // Pooled pedestrians and vehicles out in the city; the culling lowers them.
    int currentHumans = 0;
    int currentVehicles = 0;
};
