/*
 * Carries one pooled copy through its cycle. OnSpawn places it, clears what is left of its last
 * use and activates it, a coroutine waits out LifeTime, and Destroying hides and resets it and
 * switches it off. Active marks a copy as taken from OnSpawn until Destroying, and Prefab is the
 * name it can be found by for reuse.
 */
#include "weapons/Drakmor/ObjectPool.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(ObjectPool) {
    r.Field("LifeTime", &ObjectPool::LifeTime);
    // Destroying is overloaded, so the cast has to pick the version without arguments.
    r.Method("Destroying", static_cast<void (ObjectPool::*)()>(&ObjectPool::Destroying));
}

void ObjectPool::Awake() {
    rigidBody = GetComponent<engine::Rigidbody>();
    lineRenderer = GetComponent<engine::LineRenderer>();
    trailRenderers.clear();
    trailTemp.clear();
    for (engine::TrailRenderer* t : gameObject()->GetComponentsInChildren<engine::TrailRenderer>(true)) {
        trailRenderers.emplace_back(t);
        // The authored trail time is saved at the same index as its renderer, and OnSpawn restores
        // it by that index, so both lists must grow together.
        trailTemp.push_back(t->time);
    }
}

void ObjectPool::OnEnable() {
    // A LifeTime of zero or less starts no timer, and the copy then stays out until something
    // calls Destroying.
    if (LifeTime > 0) lifeRoutine_ = StartCoroutine(ReturnAfter(LifeTime));
}

engine::Routine ObjectPool::ReturnAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Destroying();
}

void ObjectPool::SetRenderers(bool on) {
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) r->SetEnabled(on);
}

void ObjectPool::OnSpawn(const engine::Vector3& position, const engine::Vector3& scale,
                         const engine::Quaternion& rotation, const std::string& prefab, float lifeTime) {
    SetRenderers(true);
    engine::Transform* t = transform();
    t->SetPosition(position);
    t->SetRotation(rotation);
    t->SetLocalScale(scale);
    positionTemp = position;
    rotationTemp = rotation;
    scaleTemp = scale;
    if (engine::Rigidbody* body = rigidBody.get()) {
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
    }
    if (auto* particles = GetComponent<engine::ParticleSystem>()) {
        particles->Clear();
        particles->Play();
    }
    for (size_t i = 0; i < trailRenderers.size(); ++i)
        if (engine::TrailRenderer* trail = trailRenderers[i].get()) {
            trail->time = trailTemp[i];
            trail->Clear();
        }
    // These fields must be set before the activation below, because OnEnable reads LifeTime to
    // start the timer.
    Prefab = prefab;
    LifeTime = lifeTime;
    Active = true;
    // Activation runs the enable hook, which restarts the lifetime.
    if (gameObject()->activeSelf()) {
        // The timer already running was started for the earlier LifeTime and would return the copy
        // too soon, so it is stopped before a new one starts.
        StopCoroutine(lifeRoutine_);
        OnEnable();
    } else {
        gameObject()->SetActive(true);
    }
}

void ObjectPool::Destroying() {
    SetRenderers(false);
    engine::Transform* t = transform();
    t->SetPosition(positionTemp);
    t->SetRotation(rotationTemp);
    t->SetLocalScale(scaleTemp);
    if (engine::Rigidbody* body = rigidBody.get()) {
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
    }
    // The transform is already back at its spawn position here, so every point of the line
    // collapses onto that spot and no old beam remains.
    if (engine::LineRenderer* line = lineRenderer.get())
        for (int i = 0; i < line->positionCount(); ++i) line->SetPosition(i, t->position());
    if (auto* particles = GetComponent<engine::ParticleSystem>()) particles->Stop();
    for (auto& trail : trailRenderers)
        if (engine::TrailRenderer* tr = trail.get()) tr->Clear();
    Active = false;
    gameObject()->SetActive(false);
}

void ObjectPool::Destroying(float seconds) { StartCoroutine(ReturnAfter(seconds)); }

}  // namespace Drakmor
