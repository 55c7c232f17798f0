/*
 * Receives the "ApplyDamage" messages sent by Damage and ChainDamage, and ends the object when its
 * points run out.
 */
#include "weapons/Drakmor/DamageManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(DamageManager) {
    using D = DamageManager;
    r.Field("Effect", &D::Effect);
    r.Field("HP", &D::HP);
    r.Method("ApplyDamage", &D::ApplyDamage);
}

void DamageManager::Awake() { objPool = GetComponent<ObjectPool>(); }

void DamageManager::ApplyDamage(int damage) {
    // Several hits can land in one frame; the death steps must run for just one of them.
    if (dead_) return;
    HP -= damage;
    if (HP > 0) return;
    dead_ = true;
    // Sent before the release, while the object is still in play for its listeners.
    gameObject()->SendMessage("OnDead", {}, engine::SendMessageOptions::DontRequireReceiver);
    if (Effect.IsSet()) WeaponSystem::Spawn(Effect.name, transform()->position(), transform()->rotation(), 3.f);
    WeaponSystem::Release(gameObject());
}

}  // namespace Drakmor
