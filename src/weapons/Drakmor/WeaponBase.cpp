/*
 * Resolves who fired and which rack a weapon belongs to, looking each up on first use and keeping
 * the result. An owner given through SetOwner takes precedence over the rack's object.
 */
#include "weapons/Drakmor/WeaponBase.hpp"

#include "engine/GameObject.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"
#include "weapons/Drakmor/WeaponController.hpp"

#include <algorithm>

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(WeaponBase) {
    using W = WeaponBase;
    r.Field("Owner", &W::_owner);
    r.Field("Target", &W::Target);
    r.Field("TargetTag", &W::TargetTag);
    r.Field("IgnoreTag", &W::IgnoreTag);
    r.Field("RigidbodyProjectile", &W::RigidbodyProjectile);
    r.Field("TorqueSpeedAxis", &W::TorqueSpeedAxis);
    r.Field("TorqueObject", &W::TorqueObject);
}

void WeaponBase::Awake() {
    if (!objectPool) objectPool = GetComponent<ObjectPool>();
}

WeaponController* WeaponBase::WeaponControllerInstance() {
    if (!_weaponControllerInstance) _weaponControllerInstance = GetComponentInParent<WeaponController>();
    return _weaponControllerInstance.get();
}

engine::GameObject* WeaponBase::Owner() {
    // The rack is asked only while no owner is held. With neither an owner nor a rack the result
    // is null, so callers must check it.
    if (!_owner)
        if (WeaponController* rack = WeaponControllerInstance()) _owner = rack->gameObject();
    return _owner.get();
}

bool WeaponBase::DoDamageCheck(const engine::GameObject* object) const {
    // A null object passes the check, and so does every object while IgnoreTag is empty.
    return !object || std::find(IgnoreTag.begin(), IgnoreTag.end(), object->tag) == IgnoreTag.end();
}

}  // namespace Drakmor
