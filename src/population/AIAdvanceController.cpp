#include "population/AIAdvanceController.hpp"

#include "core/AICharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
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

void AIAdvanceController::Hit(float damage, bool isDamageByPlayer, engine::GameObject* /*inflictor*/,
                              const engine::Vector3& /*pointOfHit*/, bool /*doKnockBack*/) {
    HealthSystem* health = GetComponent<HealthSystem>();
    if (!health)
        if (AICharacterScriptsContainer* registry = GetComponentInParent<AICharacterScriptsContainer>())
            health = registry->healthSystem.get();
    if (health) health->SubstractHealth(damage, isDamageByPlayer);
}
