#pragma once
// Turns the particle tracers of non-player gunfire into hits: a tracer that strikes a body with
// a hit interface hands it the firing gun's damage record, never as the player's, and the
// tracer stops there. A tracer that touches something without a body flies on.
#include "engine/Reflect.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "player/DamageObject.hpp"

#include <vector>

class NPCTracerCollisionController : public engine::Component {
    SKY_COMPONENT(NPCTracerCollisionController, engine::Component)
public:
    engine::Ref<engine::ParticleSystem> part;
    std::vector<engine::ParticleCollisionEvent> collisionEvents;
    // Set by every non-player shot before its tracer flies.
    DamageObject damageObject;

    void Awake() override;
    void OnParticleCollision(engine::GameObject* other);
};
