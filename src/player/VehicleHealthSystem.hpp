#pragma once
// The health of a car, motorbike or helicopter: behaves exactly as HealthSystem.
#include "player/HealthSystem.hpp"

class VehicleHealthSystem : public HealthSystem {
    SKY_COMPONENT(VehicleHealthSystem, HealthSystem)
public:
    void Start() override {}
    void Update() override {}
};
