#include "population/AIAdvanceController.hpp"

#include "core/AICharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/EnemyAI.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/AIShootingController.hpp"
#include "population/AIContoller.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(AIAdvanceController) {
    r.Field("enemyState", &AIAdvanceController::enemyState);
    r.Field("canShoot", &AIAdvanceController::canShoot);
    r.Field("defaultAIIdentity", &AIAdvanceController::defaultAIIdentity);
    r.Field("currentAIBehavior", &AIAdvanceController::currentAIBehavior);
    r.Field("isDeathByStealthAttack", &AIAdvanceController::isDeathByStealthAttack);
    r.Field("BumpedStates", &AIAdvanceController::BumpedStates);
    r.Method("DisableRagdollComplete", &AIAdvanceController::DisableRagdollComplete);
    r.Method("InitAfterRagdoll", &AIAdvanceController::InitAfterRagdoll);
}

int AIAdvanceController::totalNumberOfLayers() const {
    AIContoller* manager = AIContoller::Instance();
    return manager ? manager->totalNumberOfAICharacterLayers : AIContoller::kDefaultAICharacterLayers;
}

namespace {
EnemyActions* FightingBody(const AIAdvanceController* brain) {
    if (auto* registry = brain->GetComponentInParent<AICharacterScriptsContainer>())
        if (registry->enemyAI) return registry->enemyAI.get();
    return brain->GetComponent<EnemyActions>();
}
}  // namespace

void AIAdvanceController::Hit(const DamageObject& blow, bool isDamageByPlayer) {
    EnemyActions* body = FightingBody(this);
    if (!body) return;
    HealthSystem* health = body->health();
    if (health && blow.damage() >= health->CurrentHp && engine::Random::Range(0, 100) >= 51) {
        body->StealthHit(blow, isDamageByPlayer);
        return;
    }
    body->Hit(blow, isDamageByPlayer);
}

void AIAdvanceController::Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor,
                              const engine::Vector3& pointOfHit, bool doKnockBack) {
    if (EnemyActions* body = FightingBody(this)) {
        body->Hit(damage, isDamageByPlayer, inflictor, "BulletHit", -1, pointOfHit, doKnockBack);
        return;
    }
    HealthSystem* health = GetComponent<HealthSystem>();
    if (!health)
        if (AICharacterScriptsContainer* registry = GetComponentInParent<AICharacterScriptsContainer>())
            health = registry->healthSystem.get();
    if (health) health->SubstractHealth(damage, isDamageByPlayer);
}

void AIAdvanceController::BumpedIntoCharacter(engine::Transform* target, int hitIndexBumped) {
    if (std::find(BumpedStates.begin(), BumpedStates.end(), enemyState) == BumpedStates.end()) return;
    auto* parts = GetComponentInParent<AICharacterScriptsContainer>();
    UnitAnimator* hub = parts ? parts->unitAnimator.get() : GetComponent<UnitAnimator>();
    if (hub) hub->SetAnimatorTrigger("Hit");
    if (!target) {
        engine::Log::Error(this, "Target GameObject is not assigned.");
        return;
    }
    const int index = PlayerAdvanceController::BumpedHitIndex(*transform(), target->position() - transform()->position());
    if (hub) {
        hub->SetAnimatorFloat("HitIndex", static_cast<float>(index));
        hub->SetAnimatorFloat("HitIndexBumped", static_cast<float>(hitIndexBumped));
    }
    enemyState = UNITSTATE::BumpedIntoCharacter;
}

void AIAdvanceController::DisableRagdollComplete(bool active) {
    // TODO(population): the way back (false) comes with the character's own ragdoll handling.
    if (!active) return;
    auto* parts = GetComponentInParent<AICharacterScriptsContainer>();
    if (!parts) return;
    if (auto* hub = parts->unitAnimator.get()) hub->SetEnabled(false);
    if (auto* animator = parts->animator.get()) animator->SetEnabled(false);
    if (auto* gun = parts->aIShootingController.get()) gun->SetEnabled(false);
    if (auto* movement = parts->aICharacterMovementController.get()) {
        movement->isInDanger = true;
        movement->SetEnabled(false);
    }
    if (auto* fighting = parts->enemyAI.get()) fighting->SetEnabled(false);
    if (engine::Transform* root = parts->rootTransformFroRagdol.get()) {
        for (auto* body : root->gameObject()->GetComponentsInChildren<engine::Rigidbody>(true)) body->isKinematic = false;
        for (auto* collider : root->gameObject()->GetComponentsInChildren<engine::Collider>(true))
            collider->SetEnabled(true);
    }
    Invoke("InitAfterRagdoll", kRagdollRecovery);
}
