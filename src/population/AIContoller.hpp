#pragma once
// The population manager: its limits and shared settings. Spawning and pooling come
// with the population; for now it holds the limits that the game flow sets.
#include "core/Singleton.hpp"

#include <vector>

class AIContoller : public Singleton<AIContoller> {
    SKY_COMPONENT(AIContoller, Singleton<AIContoller>)
public:
    static constexpr int kDefaultAICharacterLayers = 9;

    int maxVehicles = 0;
    int maxHumans = 0;
    int totalNumberOfAICharacterLayers = kDefaultAICharacterLayers;
    // Spawned traffic vehicles; entries may be empty.
    std::vector<engine::Ref<engine::GameObject>> vehicleInstancedList;

    // The two limits the spawner respects when it creates or re-places vehicles and pedestrians.
    void SetMaxHumanAndPublicValues(int maxTrafficVehicles, int maxPedestrians);
};
