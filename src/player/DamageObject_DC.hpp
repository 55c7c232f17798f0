#pragma once
// The tuning of one kind of blow, a data asset shared by many damage records:
//   assets/data/**/<Name>.json  {"type": "DamageObject_DC", "animTrigger": "Punch1", "damage": 3, ...}
#include "engine/Reflect.hpp"
#include "player/UnitState.hpp"

#include <cstdint>
#include <string>

class DamageObject_DC {
    SKY_RECORD(DamageObject_DC)
public:
    // The victim's reaction, written as the float animator parameter "HitIndex"; 0 is no member.
    enum HitType : int32_t {
        RightWeak = 1,
        LeftWeak = 2,
        RightMed = 3,
        LeftMed = 4,
        RightMidStagger = 5,
        LeftMidStagger = 6,
        FrontMidStagger = 7,
        FrontHighStagger = 8,
        Suplex = 9,
        GroundHitReaction = 10,
    };

    UNITSTATE stateToAssign = UNITSTATE::IDLE;
    // An attack whose trigger is empty is not performed.
    std::string animTrigger;
    int32_t animTriggerIndex = 1;
    int32_t damage = 0;
    float duration = 1.f;
    float comboResetTime = 0.5f;
    float selfForwardForce = 0.f;
    float knockBackForce = 0.f;
    std::string hitSFX;
    HitType hitType = static_cast<HitType>(0);
    float hitRecoveryTime = 0.4f;
    int32_t hitReactionFrameDelay = -1;
    bool knockDown = false;
    bool isShootingModeDamage = false;
    bool slowMotionEffect = false;
    bool DefenceOverride = false;
    bool isGroundAttack = false;
    bool isWeaponAttack = false;
    // Clip name, carried only.
    std::string animationClip;
    float animationSpeed = 1.f;
    float CollSize = 0.f;
    float collDistance = 0.f;
    float collHeight = 0.f;
    float hitTime = 0.f;

    // The values every field holds before data sets it: what a record without an asset reads.
    static const DamageObject_DC& Defaults();
};
