#pragma once
// A prop that breaks when hit (a blow, gunfire, a blast) or bumped hard by the player:
// sound, broken remains, a chance of a dropped item, and optionally gone. One that stays
// breaks again on the next blow.
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"

#include <string>

namespace engine {
class Rigidbody;
}

class BreakableObject : public engine::Component, public IDamagable<DamageObject> {
    SKY_COMPONENT(BreakableObject, engine::Component)
public:
    std::string hitSFX;
    engine::TemplateRef destroyedGO;
    bool orientToImpactDir = false;
    engine::TemplateRef spawnItem;
    // Percent.
    float spawnChance = 100.f;
    bool destroyOnHit = false;
    engine::Ref<engine::Rigidbody> _rigidBody;
    engine::Ref<engine::Rigidbody> _targetRigidBody;

    static constexpr float kBumpSpeed = 5.f;
    static constexpr float kDropUpSpeed = 8.f;
    static const char* const kLayerName;

    void Hit(const DamageObject& DO, bool isDamageByPlayer) override;
    void Hit(engine::GameObject* inflictor);
    void HittedByPlayer(engine::GameObject* target);
    // The drop roll: `spawnChance` above a whole number from 0 to 99.
    bool Drops(int roll) const { return spawnChance > static_cast<float>(roll); }

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Break(engine::GameObject* other);
};
