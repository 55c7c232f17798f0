#pragma once
// Raises a living, hurt unit's health by a fixed step every frame, straight into
// CurrentHp (no clamp, no event): with a step above 1 health may end a little above
// the maximum. A dead unit stays dead.
#include "engine/Reflect.hpp"

#include <cstdint>

class HealthSystem;

class HealthRegenerator : public engine::Component {
    SKY_COMPONENT(HealthRegenerator, engine::Component)
public:
    bool canRegenrateHealth = true;
    int32_t valueToRegenerate = 1;
    engine::Ref<HealthSystem> healthSystem;

    // Fills an empty healthSystem from the same object (what attaching it in the editor does).
    void Reset();
    void Update() override;
};
