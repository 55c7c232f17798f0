#pragma once
// A thrown projectile: flies along its facing as a trigger and hands its blow to every
// "Enemy" it passes (removed on the first when destroyOnHit).
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"

class Projectile : public engine::Component {
    SKY_COMPONENT(Projectile, engine::Component)
public:
    bool isSpawnByPlayer = false;
    float speed = 10.f;
    bool destroyOnHit = false;
    engine::TemplateRef EffectOnSpawn;
    DamageObject damage;

    void SetDamage(const DamageObject& d) { damage = d; }

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
};
