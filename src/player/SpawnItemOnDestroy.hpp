#pragma once
// Drops an item when its object dies (bound in the scene to the death event).
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class SpawnItemOnDestroy : public engine::Component {
    SKY_COMPONENT(SpawnItemOnDestroy, engine::Component)
public:
    engine::TemplateRef itemToSpawn;
    engine::Vector3 SpawnOffset{0, 1.5f, 0};
    float spawnUpForce = 5.f;

    void Death();

private:
    engine::Routine Drop();
};
