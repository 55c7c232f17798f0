#pragma once
// A body of water the player swims in: a trigger volume over the water.
// Its enter and exit handling comes with swimming.
#include "engine/Reflect.hpp"

class WaterAreaColliderController : public engine::Component {
    SKY_COMPONENT(WaterAreaColliderController, engine::Component)
public:
    engine::Event<> onTriggerEnterEvent;
    engine::Event<> onTriggerExitEvent;
};
