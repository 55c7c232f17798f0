#pragma once
// Deep, deadly water: a trigger volume; staying inside kills. The timing comes with swimming.
#include "engine/Reflect.hpp"

class WaterDeathCollider : public engine::Component {
    SKY_COMPONENT(WaterDeathCollider, engine::Component)
public:
    float timeInCollision = 0.f;
    bool didLevelFailedCalled = false;
};
