#pragma once
// A body of water the player swims in: a trigger volume over the water. The player coming in
// starts swimming (this volume's top is the surface), going out stops it; a car or the
// helicopter that the player drives in makes the player get out.
#include "engine/Reflect.hpp"

namespace engine {
class Collider;
}

class WaterAreaColliderController : public engine::Component {
    SKY_COMPONENT(WaterAreaColliderController, engine::Component)
public:
    engine::Event<> onTriggerEnterEvent;
    engine::Event<> onTriggerExitEvent;

    void CheckTriggerEnter(engine::Collider* other);
    void CheckTriggerExit(engine::Collider* other);

    void OnTriggerEnter(engine::Collider* other) override { CheckTriggerEnter(other); }
    void OnTriggerExit(engine::Collider* other) override { CheckTriggerExit(other); }
};
