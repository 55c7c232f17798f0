#pragma once
// The brain of every non-player character. Its senses, hits and behaviours come with the
// population; for now it holds the fields that combat reads and writes.
#include "core/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/UnitState.hpp"

#include <vector>

class AIAdvanceController : public engine::Component {
    SKY_COMPONENT(AIAdvanceController, engine::Component)
public:
    // The store of the character's unit state (the enemy behaviour reads and writes it).
    UNITSTATE enemyState = UNITSTATE::IDLE;
    bool canShoot = false;
    AIIdentity defaultAIIdentity = AIIdentity::Public;
    AIBehavior currentAIBehavior = AIBehavior::Wandering;
    bool isDeathByStealthAttack = false;
    // Unit states in which the player running into the character makes it stumble.
    std::vector<UNITSTATE> BumpedStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::RUN};

    static constexpr float kRagdollRecovery = 10.f;

    // The character's animation layer count, taken from the population manager.
    int totalNumberOfLayers() const;

    // Gunfire and blasts: handed to the character's fighting body, which takes the damage off its
    // health; without one, the damage off the health directly.
    // TODO(population): the movement's hit reaction, the senses and the floating text.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false);
    // A close-combat blow: a blow that would kill turns into the finishing blow (a stealth
    // finish) when a draw from 0 to 99 is 51 or more; otherwise the fighting body's Hit.
    // TODO(population): the movement's hit reaction and the floating text.
    void Hit(const DamageObject& blow, bool isDamageByPlayer);
    // The player ran into the character: a stumble reaction away from the player.
    void BumpedIntoCharacter(engine::Transform* target, int hitIndexBumped);
    // With true the character goes limp: hub, animator, gun, movement and fighting off, every
    // body below the ragdoll root simulated and its colliders on; InitAfterRagdoll 10 s later.
    void DisableRagdollComplete(bool active);
    // TODO(population): getting up after the ragdoll.
    void InitAfterRagdoll() {}
};
