#pragma once
// A hand weapon: weapon pickups and the weapon price list carry one, the player holds a
// copy. The copy's damage record is its own, so wear and the break sound never reach the
// source's record.
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"

#include <cstdint>
#include <string>

enum class DEGENERATETYPE : int32_t { DEGENERATEONUSE = 0, DEGENERATEONHIT = 1 };

class Weapon {
    SKY_RECORD(Weapon)
public:
    // "Gun" widens the player's target search.
    std::string weaponName;
    // The template held in the hand; the player's copy keeps the object made from it in
    // `handObject`.
    engine::TemplateRef playerHandPrefab;
    // Left behind when the weapon breaks.
    engine::TemplateRef WeaponEndState;
    int32_t timesToUse = 1;
    DEGENERATETYPE degenerateType = DEGENERATETYPE::DEGENERATEONUSE;
    DamageObject damageObject;
    std::string useSound;
    std::string breakSound;
    // The player's copy only: the object on the hand bone.
    engine::Ref<engine::GameObject> handObject;

    // One use.
    void useWeapon();
    // A swing hit something damageable: wears a DEGENERATEONHIT weapon; with one use left
    // the blow sounds like breaking.
    void onHitSomething();
    // Leaves the broken remains where the hand object is; nothing without one.
    engine::GameObject* BreakWeapon();
};
