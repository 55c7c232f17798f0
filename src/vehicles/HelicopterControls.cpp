#include "vehicles/HelicopterControls.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"

SKY_DEFINE_COMPONENT(HelicopterControls) {
    r.Field("healthSystem", &HelicopterControls::healthSystem);
    r.Field("hitAnimator", &HelicopterControls::hitAnimator);
    r.Field("vehicleStatus", &HelicopterControls::vehicleStatus);
    r.Method("IfPlayerIsInVehicleThenKillItFirst", &HelicopterControls::IfPlayerIsInVehicleThenKillItFirst);
}

void HelicopterControls::Hit(float damage, bool isDamageByPlayer, engine::GameObject* /*inflictor*/,
                             const engine::Vector3& /*pointOfHit*/, bool /*doKnockBack*/) {
    if (HealthSystem* health = healthSystem.get()) health->SubstractHealth(damage, isDamageByPlayer);
    AIVehicleAdvanceController::PlayHitReaction(hitAnimator.get());
}

void HelicopterControls::Hit(const DamageObject& DO, bool isDamageByPlayer) {
    if (HealthSystem* health = healthSystem.get())
        health->SubstractHealth(AIVehicleAdvanceController::BlowDamage(DO, health->CurrentHpPercentage()), isDamageByPlayer);
    AIVehicleAdvanceController::PlayHitReaction(hitAnimator.get());
}

void HelicopterControls::IfPlayerIsInVehicleThenKillItFirst() {
    if (vehicleStatus != VehicleStatus::Player) return;
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr)
        mode->PlayerDeathInCar(transform()->position());
}
