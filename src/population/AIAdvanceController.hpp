#pragma once
// The brain of every non-player character. Its senses, hits and behaviours come with the
// population; for now it holds the fields that combat reads and writes.
#include "core/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/UnitState.hpp"

class AIAdvanceController : public engine::Component {
    SKY_COMPONENT(AIAdvanceController, engine::Component)
public:
    // The store of the character's unit state (the enemy behaviour reads and writes it).
    UNITSTATE enemyState = UNITSTATE::IDLE;
    bool canShoot = false;
    AIIdentity defaultAIIdentity = AIIdentity::Public;
    AIBehavior currentAIBehavior = AIBehavior::Wandering;
    bool isDeathByStealthAttack = false;

    // The character's animation layer count, taken from the population manager.
    int totalNumberOfLayers() const;

    // Gunfire and blasts: the damage off the character's health.
    // TODO(population): the hit reaction, the enemy behaviour's hit, the senses and the floating text.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false);
};
