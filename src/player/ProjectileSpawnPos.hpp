#pragma once
// Marks the point below the hand bone where thrown projectiles are made.
#include "engine/Reflect.hpp"

class ProjectileSpawnPos : public engine::Component {
    SKY_COMPONENT(ProjectileSpawnPos, engine::Component)
};
