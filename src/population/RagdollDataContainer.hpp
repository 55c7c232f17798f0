#pragma once
// The ragdoll of a rider thrown off a car or motorbike: its limb bodies and colliders, and the
// push on the pelvis away from the player.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

#include <vector>

namespace engine {
class Animator;
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace engine
class CycleCharacterIKController;

class RagdollDataContainer : public engine::Component {
    SKY_COMPONENT(RagdollDataContainer, engine::Component)
public:
    std::vector<engine::Ref<engine::Rigidbody>> Rigidbodys;
    std::vector<engine::Ref<engine::Collider>> Colliders;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<CycleCharacterIKController> cycleCharacterIKController;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Rigidbody> pelvis;
    engine::Vector3 fixedVelocity{0, 0, 0};
    bool updateVelocity = false;
    float _forceMultiplyer = 5.f;

    // Thrown off: unparented, limbs dynamic, the death sound, animation off, a push away from
    // the player (none after a stealth death); the object goes 10 s later. A forceMul of -1
    // means _forceMultiplyer.
    void EnableRagdoll(const engine::AudioClipPtr& deathSoundClip, float forceMul, bool isStealthDeath);
    void SetVelocity(const engine::Vector3& velocity);

    void Awake() override;
    void FixedUpdate() override;
};
