/*
 * Launches a thrown object and delivers its damage on contact. Start completes the damage record
 * and sets the body moving; OnTriggerEnter then passes that record to the enemies it touches.
 */
#include "player/Projectile.hpp"

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/IDamagable.hpp"

SKY_DEFINE_COMPONENT(Projectile) {
    using P = Projectile;
    r.Field("isSpawnByPlayer", &P::isSpawnByPlayer);
    r.Field("speed", &P::speed);
    r.Field("destroyOnHit", &P::destroyOnHit);
    r.Field("EffectOnSpawn", &P::EffectOnSpawn);
    r.Field("damage", &P::damage);
}

// SetDamage belongs before Start: a later call replaces the whole record, including the inflictor
// filled in here.
void Projectile::Start() {
    // A blow always names what dealt it: the thrower when known, else the projectile.
    if (!damage.inflictor) damage.inflictor = gameObject();
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(transform()->forward() * speed);
    if (auto* collider = GetComponent<engine::Collider>()) collider->isTrigger = true;
    if (EffectOnSpawn.IsSet())
        engine::Assets::Instantiate(EffectOnSpawn.name, transform()->position(), engine::Quaternion(1, 0, 0, 0));
}

void Projectile::OnTriggerEnter(engine::Collider* other) {
    if (!other || other->gameObject()->tag != "Enemy") return;
    if (auto* target = other->gameObject()->GetComponent<IDamagable<DamageObject>>())
        target->Hit(damage, isSpawnByPlayer);
    // Reached for an object tagged "Enemy" even when it has no damageable component, so such a hit
    // also uses up the projectile.
    if (destroyOnHit) engine::Destroy(gameObject());
}
