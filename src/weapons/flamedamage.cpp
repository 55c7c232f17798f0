/*
 * Turns a flame particle's collision into damage. The struck object must carry a rigidbody and,
 * beside it, the hit interface; the damage record comes from the flamethrower found above this
 * particle system.
 */
#include "weapons/flamedamage.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"
#include "weapons/WeaponReport.hpp"
#include "weapons/flamethrower.hpp"

SKY_DEFINE_COMPONENT(flamedamage) {
    r.Field("_flamethrower", &flamedamage::_flamethrower);
    r.Method("OnParticleCollision", &flamedamage::OnParticleCollision);
}

flamethrower* flamedamage::flamethrowerInstance() {
    // Only a weapon that was found is kept. If the parent chain holds none, the search runs again
    // on the next collision and that hit is dropped.
    if (!_flamethrower) _flamethrower = GetComponentInParent<flamethrower>();
    return _flamethrower.get();
}

void flamedamage::OnParticleCollision(engine::GameObject* other) {
    if (!other) return;
    // Only a body's object takes flames.
    auto* body = other->GetComponent<engine::Rigidbody>();
    if (!body) return;
    auto* target = body->gameObject()->GetComponent<IDamagable<DamageObject>>();
    flamethrower* weapon = flamethrowerInstance();
    if (!target || !weapon) return;
    target->Hit(weapon->damageObject, weapon->isPlayer);
    WeaponReport::Note("flame hit", {{"target", WeaponReport::Unit(body->gameObject())},
                                     {"damage", weapon->damageObject.damage()}});
}
