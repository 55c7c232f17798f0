/*
 * Everything happens at enabling: one sound, then a loop that spawns, scales and pushes each piece
 * from the object's own position. The pieces are handed to WeaponSystem::Spawn with their
 * lifetime, so nothing here keeps track of them.
 */
#include "weapons/Drakmor/ExplosionObject.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"
#include "weapons/Drakmor/WeaponSystem.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(ExplosionObject) {
    using E = ExplosionObject;
    r.Field("Force", &E::Force);
    r.Field("Prefab", &E::Prefab);
    r.Field("Num", &E::Num);
    r.Field("Scale", &E::Scale);
    r.Field("Sounds", &E::Sounds);
    r.Field("LifeTimeObject", &E::LifeTimeObject);
    r.Field("RandomScale", &E::RandomScale);
    r.Field("ShakeForce", &E::ShakeForce);
}

void ExplosionObject::OnEnable() {
    AmbrelDebugExtensions::LogError("Shake Camera");
    const engine::Vector3 p = transform()->position();
    if (!Sounds.empty())
        if (const auto& clip = Sounds[engine::Random::Range(0, static_cast<int>(Sounds.size()))])
            engine::AudioSource::PlayClipAtPoint(clip, p);
    // Tested after the sound, so an object without a Prefab is still heard.
    if (!Prefab.IsSet()) return;
    for (int i = 0; i < Num; ++i) {
        const engine::Quaternion turn = engine::Euler(
            {engine::Random::Range(0.f, 360.f), engine::Random::Range(0.f, 360.f), engine::Random::Range(0.f, 360.f)});
        engine::GameObject* piece = WeaponSystem::Spawn(Prefab.name, p, turn, LifeTimeObject);
        // A failed spawn costs one piece; the loop goes on with the rest.
        if (!piece) continue;
        if (RandomScale) {
            // Scale counts in tenths: the default 20 gives sizes from 0.1 to 2. A Scale of 1 or
            // less is raised to 1, which keeps the range in order and gives 0.1.
            const float s = engine::Random::Range(1.f, static_cast<float>(Scale > 1 ? Scale : 1)) / 10.f;
            piece->transform()->SetLocalScale({s, s, s});
        }
        // Pieces without a body stay where they were spawned.
        if (auto* body = piece->GetComponent<engine::Rigidbody>())
            body->AddForce({engine::Random::Range(-Force.x, Force.x), engine::Random::Range(-Force.y, Force.y),
                            engine::Random::Range(-Force.z, Force.z)});
    }
}

}  // namespace Drakmor
