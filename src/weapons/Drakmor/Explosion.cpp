/*
 * All the work happens at enabling, from the position the object has at that moment, so it must be
 * placed before it is enabled.
 */
#include "weapons/Drakmor/Explosion.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(Explosion) {
    using E = Explosion;
    r.Field("Force", &E::Force);
    r.Field("Radius", &E::Radius);
    r.Field("Sounds", &E::Sounds);
    r.Field("ShakeForce", &E::ShakeForce);
}

void Explosion::OnEnable() {
    AmbrelDebugExtensions::LogError("Shake Camera");
    const engine::Vector3 p = transform()->position();
    // The upper bound is the list's size, used as an exclusive limit to keep the index valid. An
    // empty list or an empty slot plays nothing.
    if (!Sounds.empty())
        if (const auto& clip = Sounds[engine::Random::Range(0, static_cast<int>(Sounds.size()))])
            engine::AudioSource::PlayClipAtPoint(clip, p);
    // No layer mask is given here, and a body with several colliders inside is pushed once for
    // each.
    for (engine::Collider* c : engine::Physics::OverlapSphere(p, Radius))
        if (engine::Rigidbody* body = c->attachedRigidbody()) body->AddExplosionForce(Force, p, Radius, 3.f);
}

}  // namespace Drakmor
