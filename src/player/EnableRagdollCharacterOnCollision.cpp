/*
 * Answers a collision with an object tagged Vehicle by enabling the ragdoll on this object and
 * then raising OnRagdollEnable, which fires even when no ragdoll controller is found here.
 */
#include "player/EnableRagdollCharacterOnCollision.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "player/RagdollController_CutSceneCharacters.hpp"

SKY_DEFINE_COMPONENT(EnableRagdollCharacterOnCollision) {
    r.Field("OnRagdollEnable", &EnableRagdollCharacterOnCollision::OnRagdollEnable);
}

void EnableRagdollCharacterOnCollision::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Vehicle")) return;
    if (auto* ragdoll = GetComponent<RagdollController_CutSceneCharacters>()) ragdoll->EnableRagdoll();
    OnRagdollEnable.Invoke();
}
