/*
 * Bursts the bottle on its first collision: explode puts the explosion and the broken model in its
 * place and then destroys it.
 */
#include "weapons/molotovcocktail.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "weapons/WeaponReport.hpp"

SKY_DEFINE_COMPONENT(molotovcocktail) {
    using M = molotovcocktail;
    r.Field("explosion", &M::explosion);
    r.Field("waitTime", &M::waitTime);
    r.Field("hitpoints", &M::hitpoints);
    r.Field("brokenmodel", &M::brokenmodel);
    r.Method("explode", &M::explode);
}

void molotovcocktail::OnCollisionEnter(const engine::Collision& /*collision*/) { explode(); }

void molotovcocktail::explode() {
    // The first contact only: the bottle is gone at the frame's end.
    if (exploded_) return;
    // Set before anything is created, so a further call in the same frame finds it and cannot
    // burst the bottle twice.
    exploded_ = true;
    // One position and rotation serve both new objects, so the fire and the broken model appear
    // together. A template that is not set is simply passed over.
    const engine::Vector3 p = transform()->position();
    const engine::Quaternion q = transform()->rotation();
    if (explosion.IsSet()) engine::Assets::Instantiate(explosion, p, q);
    if (brokenmodel.IsSet()) engine::Assets::Instantiate(brokenmodel, p, q);
    WeaponReport::Note("bottle burst", {{"position", engine::Json::array({p.x, p.y, p.z})}});
    engine::Destroy(gameObject());
}
