#pragma once
// The fighting body and decision loop of a non-player character. For now it carries what the
// player's close combat reads of a target (its unit state, whether it still fights, whether
// it is dead) and the hit box of the blow under way; the decisions come with the enemies.
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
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
