#pragma once
// Anything that takes gunfire and blasts: an amount of damage, whether the player caused it, the
// object that inflicted it and the point. The character brain, a vehicle's damage controller and
// the helicopter take it; the guns and the missiles find it on the struck body:
//   if (auto* target = body->GetComponent<IGunfireDamagable>()) target->Hit(damage, true, shooter, point);
// Blows go through IDamagable<DamageObject> instead.
#include "engine/Math.hpp"

namespace engine {
class GameObject;
}

class IGunfireDamagable {
public:
    virtual ~IGunfireDamagable() = default;
    virtual void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor,
                     const engine::Vector3& pointOfHit, bool doKnockBack = false) = 0;
};
