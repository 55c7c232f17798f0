/*
 * Turns a blow into feedback at once and motion later: Hit starts the animation, sound and
 * particles and stores the push in addForce, which the next FixedUpdate writes to the body and
 * clears.
 */
#include "player/TrainingDummy.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(TrainingDummy) {
    r.Field("HitSound", &TrainingDummy::HitSound);
    r.Field("Particles", &TrainingDummy::Particles);
}

void TrainingDummy::Start() { animator = GetComponent<engine::Animator>(); }

void TrainingDummy::Hit(const DamageObject& DO, bool /*isDamageByPlayer*/) {
    if (!animator) return;
    animator->SetTrigger("Hit");
    const engine::Vector3 at = transform()->position();
    GlobalAudioPlayer::PlaySFXAtPosition(HitSound, at);
    // Without an attacker the dummy measures from itself: pushed toward -x.
    const float from = DO.inflictor ? DO.inflictor->transform()->position().x : at.x;
    // With the dummy at x = 5 and the attacker at x = 2, s is -1 and the push is +knockBackForce,
    // away from the attacker.
    const float s = from < at.x ? -1.f : 1.f;
    addForce = {-s * DO.knockBackForce(), 0, 0};
    for (auto& p : Particles)
        if (p) p->Play();
    ++hits;
    PlayerReport::NoteAbout("dummy hit", gameObject(), {{"hits", hits}, {"damage", DO.damage()}});
}

void TrainingDummy::FixedUpdate() {
    // Zero means no push is pending; a second hit before this step replaces the first push.
    if (addForce == engine::Vector3(0, 0, 0)) return;
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(addForce);
    addForce = {0, 0, 0};
}
