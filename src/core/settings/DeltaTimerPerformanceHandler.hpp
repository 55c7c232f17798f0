#pragma once
// The update intervals of the costly periodic jobs, one data asset per script-quality tier:
// the spawner, the traffic driver, culling, the brain's senses, road-lane nodes and detachable
// vehicle parts ask it how often to run.
#include "core/base/Singleton.hpp"
#include "core/settings/DeltaTimerPerformanceMode_DC.hpp"

#include <vector>

// Names of the script-quality tiers (two names share 2; the tier index runs 0 to 3).
enum class MobileMode { LowQuality = 0, MediumQuality = 1, HighQuality = 2, UltraQuality = 2 };

class DeltaTimerPerformanceHandler : public Singleton<DeltaTimerPerformanceHandler> {
    SKY_COMPONENT(DeltaTimerPerformanceHandler, Singleton<DeltaTimerPerformanceHandler>)
public:
    int mobileMode = 0;
    std::vector<engine::AssetRef<DeltaTimerPerformanceMode_DC>> currentQuality;

    void SetQualitySetting(int tier);
    // The intervals of the current tier (a new asset's defaults when the tier has none).
    const DeltaTimerPerformanceMode_DC& Current() const;
    float CreateAIDeltaTime() const { return Current().CreateAIDeltaTime; }
    float CreatePoliceAIDeltaTime() const { return Current().CreatePoliceAIDeltaTime; }
    float AIVehicleDeltaTime() const { return Current().AIVehicleDeltaTime; }
    float DestroyGameObjectDeltaTime() const { return Current().DestroyGameObjectDeltaTime; }
    float awakeAiSensesDeltaTime() const { return Current().awakeAiSensesDeltaTime; }
    float VehicleControlDeltaTime() const { return Current().VehicleControlDeltaTime; }
    float WaysControlDeltaTime() const { return Current().WaysControlDeltaTime; }
    float BikeControlDeltaTime() const { return Current().BikeControlDeltaTime; }
    float DetachableObjectsDeltaTime() const { return Current().DetachableObjectsDeltaTime; }
    float CheckToRemoveStarDeltaTime() const { return Current().CheckToRemoveStarDeltaTime; }
};
