/*
 * Turns a cut-scene character from animated to physics-driven, and plays sounds for its animation
 * events. EnableRagdoll works through the scene-wired bodies and colliders, and the sounds go
 * through PlaySFX. There is no way back to the animated pose here.
 */
#include "player/RagdollController_CutSceneCharacters.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"

SKY_DEFINE_COMPONENT(RagdollController_CutSceneCharacters) {
    using R = RagdollController_CutSceneCharacters;
    r.Field("Rigidbodys", &R::Rigidbodys);
    r.Field("Colliders", &R::Colliders);
    r.Method("EnableRagdoll", &R::EnableRagdoll);
    r.Method("PlaySFX", &R::PlaySFX);
    r.Method("PlayStepVoice", &R::PlayStepVoice);
    r.Method("SpawnWeb", &R::SpawnWeb);
}

void RagdollController_CutSceneCharacters::EnableRagdoll() {
    // Non-kinematic bodies answer to gravity and forces; empty list entries are skipped.
    for (const auto& body : Rigidbodys)
        if (engine::Rigidbody* b = body.get()) b->isKinematic = false;
    for (const auto& collider : Colliders)
        if (engine::Collider* c = collider.get()) c->SetEnabled(true);
    // A running animator would keep writing the bones' pose against the physics.
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
    PlaySFX("EnemyDeath");
}

void RagdollController_CutSceneCharacters::PlaySFX(const std::string& soundName) {
    GlobalAudioPlayer::PlaySFXAtPosition(soundName, transform()->position() + engine::Vector3(0, 1, 0));
}

void RagdollController_CutSceneCharacters::PlayStepVoice() { PlaySFX("FootStep"); }
