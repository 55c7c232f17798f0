#pragma once
// One blow (or projectile, flame, tracer) as handed to a target's Hit. Records come from
// designer data and are shared by reference, not copied per blow; the attacker writes
// itself into `inflictor` when the attack starts. The tuning lives in the asset: a record
// without one reads the asset defaults.
#include "engine/Reflect.hpp"
#include "player/DamageObject_DC.hpp"

#include <cstdint>
#include <string>

class DamageObject {
    SKY_RECORD(DamageObject)
public:
    engine::AssetRef<DamageObject_DC> damageObject_DC;
    // 0 or -1: the asset's damage applies.
    int32_t _damage = -1;
    // Empty: the asset's sound applies.
    std::string _hitSFX;
    engine::Ref<engine::GameObject> inflictor;

    DamageObject() = default;
    // The flag is not stored; the asset stays empty.
    DamageObject(int32_t damage, bool isDamageByPlayer, engine::GameObject* inflictor);

    const DamageObject_DC& asset() const {
        return damageObject_DC ? *damageObject_DC.get() : DamageObject_DC::Defaults();
    }

    int32_t damage() const { return (_damage == 0 || _damage == -1) ? asset().damage : _damage; }
    void SetDamage(int32_t value) { _damage = value; }
    const std::string& hitSFX() const { return _hitSFX.empty() ? asset().hitSFX : _hitSFX; }
    void SetHitSFX(const std::string& value) { _hitSFX = value; }

    UNITSTATE stateToAssign() const { return asset().stateToAssign; }
    const std::string& animTrigger() const { return asset().animTrigger; }
    float animTriggerIndex() const { return static_cast<float>(asset().animTriggerIndex); }
    float duration() const { return asset().duration; }
    float comboResetTime() const { return asset().comboResetTime; }
    float selfForwardForce() const { return asset().selfForwardForce; }
    float knockBackForce() const { return asset().knockBackForce; }
    DamageObject_DC::HitType hitType() const { return asset().hitType; }
    float hitRecoveryTime() const { return asset().hitRecoveryTime; }
    int32_t hitReactionFrameDelay() const { return asset().hitReactionFrameDelay; }
    bool knockDown() const { return asset().knockDown; }
    bool slowMotionEffect() const { return asset().slowMotionEffect; }
    bool DefenceOverride() const { return asset().DefenceOverride; }
    bool isGroundAttack() const { return asset().isGroundAttack; }
    bool isWeaponAttack() const { return asset().isWeaponAttack; }
    const std::string& animationClip() const { return asset().animationClip; }
    float animationSpeed() const { return asset().animationSpeed; }
    float CollSize() const { return asset().CollSize; }
    float collDistance() const { return asset().collDistance; }
    float collHeight() const { return asset().collHeight; }
    float hitTime() const { return asset().hitTime; }
};
