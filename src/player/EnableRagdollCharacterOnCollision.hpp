#pragma once
// On cut-scene actors: every touch of a vehicle sends the actor limp and raises the event.
#include "engine/Reflect.hpp"

class EnableRagdollCharacterOnCollision : public engine::Component {
    SKY_COMPONENT(EnableRagdollCharacterOnCollision, engine::Component)
public:
    engine::Event<> OnRagdollEnable;

    void OnCollisionEnter(const engine::Collision& collision) override;
};
