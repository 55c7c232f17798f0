#include "population/AIAdvanceController.hpp"

#include "core/AICharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "player/EnemyAI.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIContoller.hpp"

SKY_DEFINE_COMPONENT(AIAdvanceController) {
    r.Field("enemyState", &AIAdvanceController::enemyState);
    r.Field("canShoot", &AIAdvanceController::canShoot);
    r.Field("defaultAIIdentity", &AIAdvanceController::defaultAIIdentity);
    r.Field("currentAIBehavior", &AIAdvanceController::currentAIBehavior);
    r.Field("isDeathByStealthAttack", &AIAdvanceController::isDeathByStealthAttack);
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
