#pragma once
// On each flame particle system: a particle that strikes an object with a physics body hands
// the flamethrower's damage record to that body's hit interface.
#include "engine/Reflect.hpp"

class flamethrower;

class flamedamage : public engine::Component {
    SKY_COMPONENT(flamedamage, engine::Component)
public:
    engine::Ref<flamethrower> _flamethrower;

    // Found once through the parent chain and kept.
    flamethrower* flamethrowerInstance();
    void OnParticleCollision(engine::GameObject* other);
};
