/*
 * Fires a single ray on the first Update after each enabling, then stays idle until its lifetime
 * runs out. OnEnable clears the actived flag and starts the timer, through the pool when the
 * object has an ObjectPool and by plain destruction otherwise.
 */
#include "weapons/Drakmor/RayShoot.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/LineRenderer.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(RayShoot) {
    using R = RayShoot;
    r.Field("Range", &R::Range);
    r.Field("Explosion", &R::Explosion);
    r.Field("LifeTime", &R::LifeTime);
    r.Field("Trail", &R::Trail);
}

void RayShoot::Awake() {
    objectPool = GetComponent<ObjectPool>();
    if (!Trail) Trail = GetComponent<engine::LineRenderer>();
}

void RayShoot::OnEnable() {
    // A pooled copy comes back with the flag still set from its last shot and would not fire again
    // without this.
    actived = false;
    if (ObjectPool* pooled = objectPool.get())
        pooled->SetDestroy(LifeTime);
    else
        engine::Destroy(gameObject(), LifeTime);
}

// The ray waits for Update because the launcher fills in Owner and the tags only after the spawn,
// when OnEnable has already run.
void RayShoot::Update() {
    if (actived) return;
    actived = true;
    if (engine::GameObject* owner = Owner.get()) IgnoreSelf(owner);
    const engine::Vector3 from = transform()->position();
    const engine::Vector3 dir = transform()->forward();
    engine::Vector3 end = from + dir * static_cast<float>(Range);
    // The owner's own colliders are not what the ray is for.
    for (const engine::RaycastHit& h : engine::Physics::RaycastAll(from, dir, static_cast<float>(Range))) {
        engine::GameObject* struck = h.collider->gameObject();
        // Comparing roots skips the owner's whole hierarchy, not just the one object. With no
        // Owner nothing is skipped.
        if (Owner && struck->transform()->root() == Owner->transform()->root()) continue;
        end = h.point;
        if (Explosion.IsSet()) WeaponSystem::Spawn(Explosion.name, h.point, engine::Quaternion(1, 0, 0, 0), 3.f);
        struck->SendMessage("ApplyDamage", engine::Value(Damage), engine::SendMessageOptions::DontRequireReceiver);
        // One accepted hit ends the loop, so a shot damages one object at most.
        break;
    }
    AimPoint = end;
    if (engine::LineRenderer* line = Trail.get()) {
        line->SetPositionCount(2);
        line->SetPosition(0, from);
        line->SetPosition(1, end);
    }
}

}  // namespace Drakmor
