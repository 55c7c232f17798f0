/*
 * Awake keeps the configured speed, OnEnable restores it and starts the lifetime, and FixedUpdate
 * drives the body.
 */
#include "weapons/Drakmor/MoverBullet.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(MoverBullet) {
    using M = MoverBullet;
    r.Field("Lifetime", &M::Lifetime);
    r.Field("Speed", &M::Speed);
    r.Field("SpeedMax", &M::SpeedMax);
    r.Field("SpeedMult", &M::SpeedMult);
}

void MoverBullet::Awake() {
    WeaponBase::Awake();
    speedTemp = Speed;
    rigidBody = GetComponent<engine::Rigidbody>();
}

void MoverBullet::OnEnable() {
    // Flight raises Speed, so a reused bullet must start again from the saved value.
    Speed = speedTemp;
    if (ObjectPool* pooled = objectPool.get())
        pooled->SetDestroy(Lifetime);
    else
        engine::Destroy(gameObject(), Lifetime);
}

void MoverBullet::FixedUpdate() {
    engine::Rigidbody* body = rigidBody.get();
    if (!body) return;
    body->SetVelocity(transform()->forward() * Speed);
    const engine::Vector3 v = body->velocity();
    // At zero velocity there is no direction to face, so the rotation is kept.
    if (glm::length(v) > 0) transform()->SetRotation(engine::LookRotation(engine::SafeNormalize(v)));
    // With a step of 0.02 and a SpeedMult of 10, Speed gains 0.2 per step. The test precedes the
    // gain, so the last one may pass SpeedMax slightly.
    if (Speed < SpeedMax) Speed += SpeedMult * engine::Time::fixedDeltaTime();
}

}  // namespace Drakmor
