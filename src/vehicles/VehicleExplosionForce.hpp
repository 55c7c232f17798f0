#pragma once
// The blast of a vehicle wreck taken from the effect pool: the debris back to its built pose
// and thrown outward, a random explosion sound, everything within the radius pushed and
// damaged by its tag (never credited to the player), and the wreck back to the pool after
// `waitTime`.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "engine/audio/AudioClip.hpp"

#include <vector>

class TransformStateReinitializerOnEnable;

namespace engine {
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace engine

class VehicleExplosionForce : public engine::Component {
    SKY_COMPONENT(VehicleExplosionForce, engine::Component)
public:
    float radius = 5;
    float power = 200;
    float waitTime = 5;
    float damage = 150;
    engine::Ref<engine::AudioSource> myaudio;
    std::vector<engine::AudioClipPtr> explodeSounds;
    // Euler angles, degrees.
    engine::Vector3 myrotation{0, 0, 0};
    std::vector<engine::Ref<TransformStateReinitializerOnEnable>> transformStateReinitializers;
    engine::RoutineHandle blastCoroutine;
    std::vector<engine::Ref<engine::Collider>> colliders;
    engine::Ref<engine::Rigidbody> rbHitted;
    engine::Ref<engine::Collider> colliderHitted;

    // Restarts the blast: a running one is stopped first, so a wreck blasts once however
    // often it is switched on in a frame.
    void OnEnable() override;
    void DisableAfterDestroy();

private:
    engine::Routine StartBlast();
    void PlayExplodeSound();
    void DamageByTag(engine::Collider* collider);
};
