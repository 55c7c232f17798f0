/*
 * FixedUpdate pushes the missile along its forward axis, while Update steers that axis toward
 * Target, so turning the transform is what bends the flight. SeekTarget fills Target from the
 * shared FinderPool, and Update drops it once it leaves the forward cone. Near the end of its life
 * the missile sets off its Damage component instead of just vanishing.
 */
#include "weapons/Drakmor/MoverMissile.hpp"

#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "weapons/Drakmor/Damage.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/FinderPool.hpp"
#include "weapons/Drakmor/ObjectPool.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"
#include "weapons/WeaponReport.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(MoverMissile) {
    using M = MoverMissile;
    r.Field("Damping", &M::Damping);
    r.Field("Speed", &M::Speed);
    r.Field("SpeedMax", &M::SpeedMax);
    r.Field("SpeedMult", &M::SpeedMult);
    r.Field("Noise", &M::Noise);
    r.Field("TargetLockDirection", &M::TargetLockDirection);
    r.Field("DistanceLock", &M::DistanceLock);
    r.Field("DurationLock", &M::DurationLock);
    r.Field("Seeker", &M::Seeker);
    r.Field("LifeTime", &M::LifeTime);
}

void MoverMissile::Awake() {
    WeaponBase::Awake();
    // The configured speed, kept because flight raises Speed.
    speedTemp = Speed;
    rigidBody = GetComponent<engine::Rigidbody>();
}

void MoverMissile::Start() {
    if (ObjectPool* pooled = objectPool.get()) {
        pooled->SetDestroy(LifeTime);
    } else {
        engine::Destroy(gameObject(), LifeTime);
    }
    timeCount = engine::Time::time();
}

void MoverMissile::OnEnable() {
    // A reused copy starts as a new missile.
    Target.Reset();
    Speed = speedTemp;
    timeCount = engine::Time::time();
    // A pooled copy not marked Active gets no lifetime here.
    if (ObjectPool* pooled = objectPool.get(); pooled && pooled->Active) pooled->SetDestroy(LifeTime);
}

bool MoverMissile::Dormant() const {
    const ObjectPool* pooled = objectPool.get();
    return pooled && !pooled->Active;
}

void MoverMissile::FixedUpdate() {
    engine::Rigidbody* body = rigidBody.get();
    if (!body) return;
    const float step = engine::Time::fixedDeltaTime();
    const engine::Vector3 wobble{engine::Random::Range(-Noise.x, Noise.x), engine::Random::Range(-Noise.y, Noise.y),
                                 engine::Random::Range(-Noise.z, Noise.z)};
    // Speed is multiplied by the step length, unlike in MoverBullet: with a step of 0.02, a Speed
    // of 5000 moves it at 100 units per second. The noise is added unscaled and drawn anew each
    // step.
    body->SetVelocity(transform()->forward() * Speed * step + wobble);
    if (Speed < SpeedMax) Speed += SpeedMult * step;
}

void MoverMissile::SeekTarget() {
    FinderPool* finder = WeaponSystem::Finder.get();
    if (!finder) return;
    engine::GameObject* nearest = nullptr;
    float best = 1e30f;
    for (const std::string& tag : TargetTag)
        for (auto& ref : finder->FindTargetTag(tag).Targets) {
            engine::GameObject* go = ref.get();
            if (!go) continue;
            const engine::Vector3 to = go->transform()->position() - transform()->position();
            const float d = glm::length(to);
            if (d <= 0 || d >= static_cast<float>(DistanceLock)) continue;
            // TargetLockDirection is a cosine, so a higher value means a narrower cone. The
            // distance test above has already ruled out a zero d.
            if (glm::dot(to / d, transform()->forward()) < TargetLockDirection) continue;
            // The nearest candidate wins across all tags.
            if (d < best) {
                best = d;
                nearest = go;
            }
        }
    locked = nearest != nullptr;
    if (nearest) Target = nearest;
}

void MoverMissile::Update() {
    if (Dormant()) return;
    const float now = engine::Time::time();
    // Half a second early, so the burst comes before the lifetime set in Start or OnEnable removes
    // the object: a LifeTime of 10 bursts at 9.5. Moving timeCount forward keeps this from
    // repeating every frame.
    if (now >= timeCount + LifeTime - 0.5f) {
        timeCount = now;
        if (auto* damage = GetComponent<Damage>()) damage->Active();
        return;
    }
    if (engine::GameObject* t = Target.get()) {
        const engine::Vector3 to = t->transform()->position() - transform()->position();
        const engine::Quaternion aim = engine::LookRotation(engine::SafeNormalize(to));
        // Turns by a share of the remaining angle: a Damping of 3 at a frame time of 0.02 covers 6
        // percent. The clamp stops a long frame from turning past the aim.
        transform()->SetRotation(glm::slerp(transform()->rotation(), aim,
                                            engine::Mathf::Clamp01(engine::Time::deltaTime() * Damping)));
        // Tested after the turn, so a target is dropped only if this frame's steering still leaves
        // it outside the cone.
        if (glm::dot(engine::SafeNormalize(to), transform()->forward()) < TargetLockDirection) {
            WeaponReport::Note("missile lost target", {{"target", WeaponReport::Unit(t)}});
            Target.Reset();
        }
    }
    if (Seeker) {
        ++timetorock;
        // DurationLock counts updates, not seconds: from zero, a value of 10 lets a search through
        // on the 11th update.
        if (timetorock > DurationLock) {
            if (!Target && !locked) SeekTarget();
            timetorock = 0;
        }
    }
    // Also covers a target that has ceased to exist. Clearing the lock after the search check
    // means a target lost in this update is not replaced before a later one.
    if (!Target) locked = false;
}

}  // namespace Drakmor
