#include "vehicles/AIVehicleAdvanceController.hpp"

#include "core/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/animation/Animator.hpp"
#include "player/HealthSystem.hpp"

SKY_DEFINE_COMPONENT(AIVehicleAdvanceController) {}

void AIVehicleAdvanceController::Hit(float damage, bool isDamageByPlayer, engine::GameObject* /*inflictor*/,
                                     const engine::Vector3& /*pointOfHit*/, bool /*doKnockBack*/) {
    VehicleScriptsContainer* registry = GetComponent<VehicleScriptsContainer>();
    if (!registry) return;
    if (HealthSystem* health = registry->healthSystem.get()) health->SubstractHealth(damage, isDamageByPlayer);
    if (engine::Animator* animator = registry->hitAnimator.get()) {
        animator->SetTrigger("Hit");
        animator->SetInteger("HitIndex", engine::Random::Range(0, 3));
    }
}
