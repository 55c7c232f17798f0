#pragma once
// The update intervals of the costly periodic jobs for one script-quality tier (seconds).
#include "engine/Reflect.hpp"

struct DeltaTimerPerformanceMode_DC {
    SKY_RECORD(DeltaTimerPerformanceMode_DC)
public:
    float CreateAIDeltaTime = 1;
    float CreatePoliceAIDeltaTime = 1;
    float AIVehicleDeltaTime = 0.05f;
    float DestroyGameObjectDeltaTime = 1;
    float awakeAiSensesDeltaTime = 0.4f;
    float VehicleControlDeltaTime = 0.05f;
    float WaysControlDeltaTime = 0.1f;
    float BikeControlDeltaTime = 0.05f;
    float DetachableObjectsDeltaTime = 0.05f;
    float CheckToRemoveStarDeltaTime = 3;
};
