/*
 * Builds a blow in code and registers the stored fields; a damage of 0 or -1 given here reads back
 * as the asset default.
 */
#include "player/DamageObject.hpp"

DamageObject::DamageObject(int32_t damage, bool /*isDamageByPlayer*/, engine::GameObject* inflictor_)
    : _damage(damage), inflictor(inflictor_) {}

SKY_DEFINE_RECORD(DamageObject) {
    r.Field("damageObject_DC", &DamageObject::damageObject_DC);
    r.Field("_damage", &DamageObject::_damage);
    r.Field("_hitSFX", &DamageObject::_hitSFX);
    r.Field("inflictor", &DamageObject::inflictor);
}
