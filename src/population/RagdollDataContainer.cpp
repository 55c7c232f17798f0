/*
 * Turns a rider into a loose physics body and gives it one push. EnableRagdoll makes the whole
 * switch in one call, but the push is only stored through SetVelocity; the next FixedUpdate hands
 * it to the pelvis and clears the flag, so each request is applied once.
 */
#include "population/RagdollDataContainer.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/PlayerReport.hpp"
#include "vehicles/CycleCharacterIKController.hpp"

SKY_DEFINE_COMPONENT(RagdollDataContainer) {
    using R = RagdollDataContainer;
    r.Field("Rigidbodys", &R::Rigidbodys);
    r.Field("Colliders", &R::Colliders);
    r.Field("audioSource", &R::audioSource);
    r.Field("cycleCharacterIKController", &R::cycleCharacterIKController);
    r.Field("animator", &R::animator);
    r.Field("pelvis", &R::pelvis);
    r.Field("_forceMultiplyer", &R::_forceMultiplyer);
}

void RagdollDataContainer::Awake() {
    if (!cycleCharacterIKController) cycleCharacterIKController = GetComponent<CycleCharacterIKController>();
}

void RagdollDataContainer::EnableRagdoll(const engine::AudioClipPtr& deathSoundClip, float forceMul,
                                         bool isStealthDeath) {
    // Only exactly -1 selects the default; 0 or another negative value is used as given.
    if (forceMul == -1.f) forceMul = _forceMultiplyer;
    transform()->SetParent(nullptr);
    for (auto& b : Rigidbodys)
        if (b) b->isKinematic = false;
    for (auto& c : Colliders)
        if (c) c->SetEnabled(true);
    if (deathSoundClip) {
        if (audioSource)
            audioSource->PlayOneShot(deathSoundClip, 1.f);
        else
            GlobalAudioPlayer::PlayAudioClipAtPosition(deathSoundClip, transform()->position());
    }
    // The rider posture lets go of the hand references once it holds them (it comes with the posture).
    if (animator) animator->SetEnabled(false);
    // The push has a fixed size whatever the distance: with the player at the origin, the rider at
    // (10, 0, 0) and a force of 5, it is 5 * ((1, 0, 0) + (0, 0.2, 0)) = (5, 1, 0). Without a
    // player the difference is the zero vector, leaving no sideways direction.
    if (!isStealthDeath) {
        PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
        const engine::Vector3 from = player ? player->transform()->position() : transform()->position();
        SetVelocity(forceMul * (engine::SafeNormalize(transform()->position() - from) + engine::Vector3(0, 0.2f, 0)));
    }
    PlayerReport::NoteAbout("rider thrown", gameObject(), {{"force", forceMul}, {"stealth", isStealthDeath}});
    engine::Destroy(gameObject(), 10.f);
}

void RagdollDataContainer::SetVelocity(const engine::Vector3& velocity) {
    // A second call before the next physics step replaces the first velocity; they do not add up.
    fixedVelocity = velocity;
    updateVelocity = true;
}

void RagdollDataContainer::FixedUpdate() {
    // Without a pelvis the flag stays set, so the push waits until one is assigned.
    if (!updateVelocity || !pelvis) return;
    pelvis->SetVelocity(fixedVelocity);
    updateVelocity = false;
}
