#include "vehicles/AIVehicleAdvanceController.hpp"

#include "core/CurrentPlayerStruct.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "core/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"

SKY_DEFINE_COMPONENT(AIVehicleAdvanceController) {
    r.Method("IfPlayerIsInVehicleThenKillItFirst", &AIVehicleAdvanceController::IfPlayerIsInVehicleThenKillItFirst);
}

VehicleScriptsContainer* AIVehicleAdvanceController::Registry() const {
    if (auto* registry = GetComponent<VehicleScriptsContainer>()) return registry;
    return GetComponentInParent<VehicleScriptsContainer>();
}

int32_t AIVehicleAdvanceController::BlowDamage(const DamageObject& DO, int32_t healthPercentage) {
    if (DO.isWeaponAttack()) return DO.damage();
    return DO.damage() / (healthPercentage <= 50 ? 8 : 2);
}

void AIVehicleAdvanceController::PlayHitReaction(engine::Animator* hitAnimator) {
    if (!hitAnimator) return;
    hitAnimator->SetTrigger("Hit");
    hitAnimator->SetInteger("HitIndex", engine::Random::Range(0, 3));
}

void AIVehicleAdvanceController::Hit(float damage, bool isDamageByPlayer, engine::GameObject* /*inflictor*/,
                                     const engine::Vector3& /*pointOfHit*/, bool /*doKnockBack*/) {
    VehicleScriptsContainer* registry = Registry();
    if (!registry) return;
    if (HealthSystem* health = registry->healthSystem.get()) health->SubstractHealth(damage, isDamageByPlayer);
    PlayHitReaction(registry->hitAnimator.get());
}

void AIVehicleAdvanceController::Hit(const DamageObject& DO, bool isDamageByPlayer) {
    VehicleScriptsContainer* registry = Registry();
    HealthSystem* health = registry ? registry->healthSystem.get() : nullptr;
    if (health) health->SubstractHealth(BlowDamage(DO, health->CurrentHpPercentage()), isDamageByPlayer);
    if (registry) PlayHitReaction(registry->hitAnimator.get());
}

void AIVehicleAdvanceController::IfPlayerIsInVehicleThenKillItFirst() {
    VehicleScriptsContainer* registry = Registry();
    AIVehicle* driver = registry ? registry->aIVehicle.get() : nullptr;
    if (!driver || driver->vehicleStatus != VehicleStatus::Player) return;
    if (CarComponents* car = registry->fourWheeler.carComponents.get()) car->EmptyDriverSeat();
    if (BikeComponents* bike = registry->twoWheeler.bikeComponents.get()) bike->EmptyDriverSeat();
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr)
        mode->PlayerDeathInCar(registry->transform()->position());
    registry->gameObject()->SetActive(false);
}
