#pragma once
// A practice dummy: a blow plays its reaction and pushes it away from the attacker along x.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"

#include <string>
#include <vector>

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

class TrainingDummy : public engine::Component, public IDamagable<DamageObject> {
    SKY_COMPONENT(TrainingDummy, engine::Component)
public:
    std::string HitSound;
    std::vector<engine::Ref<engine::ParticleSystem>> Particles;
    engine::Ref<engine::Animator> animator;
    engine::Vector3 addForce{0, 0, 0};
    int hits = 0;

    void Hit(const DamageObject& DO, bool isDamageByPlayer) override;

    void Start() override;
    void FixedUpdate() override;
};
