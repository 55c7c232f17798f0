#pragma once
// The fighting body and decision loop of a non-player character. For now it carries what the
// player's close combat reads of a target (its unit state, whether it still fights, whether
// it is dead) and the hit box of the blow under way; the decisions come with the enemies.
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/EnemyTactic.hpp"
#include "player/UnitState.hpp"

#include <cstdint>
#include <vector>

class EnemyAI : public engine::Component {
    SKY_COMPONENT(EnemyAI, engine::Component)
public:
    UNITSTATE enemyState = UNITSTATE::IDLE;
    bool isDead = false;
    // States in which the enemy does not fight: the player's movement stops locking on.
    std::vector<UNITSTATE> NoTacticsStates{UNITSTATE::KNOCKDOWNGROUNDED, UNITSTATE::KNOCKDOWN};
    // The blow under way; its hit box and damage are used by CheckForHit.
    DamageObject lastAttack;
    float hitZRange = 2.f;
    // Written by the attack-slot manager.
    ENEMYTACTIC enemyTactic = ENEMYTACTIC::ENGAGE;
    // Decisions on; the slot manager switches them off when the player dies.
    bool enableAI = false;
    // The distance meter's reading; without a meter, the planar distance to the player.
    float distanceFromPlayer() const;
    uint32_t HitLayerMask = 0;

    // Lying (knocked down, on the ground) or dead: not a target to fight.
    bool IsDownOrDead() const;
    bool Fights() const;

    // The hit box of the blow (clip event "Check4Hit"): a world-axis box in front, every
    // damageable thing in it but this enemy takes `lastAttack`, never as the player's.
    virtual void CheckForHit();
    virtual void Ready() {}
    virtual void StealthDeathCallBack() {}
};
