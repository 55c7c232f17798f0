#include "vehicles/AIVehicleAdvanceController.hpp"

#include "core/CurrentPlayerStruct.hpp"
#include "core/InputsHandler.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "core/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "vehicles/VehicleControl.hpp"
#include "vehicles/VehicleReport.hpp"

SKY_DEFINE_COMPONENT(AIVehicleAdvanceController) {
    using A = AIVehicleAdvanceController;
    r.Field("isVehicleIsJetSki", &A::isVehicleIsJetSki);
    r.Field("maxWaitTimeBetweenCollision", &A::maxWaitTimeBetweenCollision);
    r.Field("canPickVehicle", &A::canPickVehicle);
    r.Field("speedToRecover", &A::speedToRecover);
    r.Method("IfPlayerIsInVehicleThenKillItFirst", &A::IfPlayerIsInVehicleThenKillItFirst);
    r.Method("LiftCrashedVehicle", &A::LiftCrashedVehicle);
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
    if (!driver) return;
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    DriveVehicle* drive = player ? player->driveVehicle.get() : nullptr;
    // A player still boarding or getting out has no Player status yet but sits under the
    // vehicle all the same: it must not go down with it.
    const bool inside = driver->vehicleStatus == VehicleStatus::Player || (drive && drive->IsInVehicle(registry));
    if (!inside) return;
    if (drive) drive->DetachFromVehicle();
    if (CarComponents* car = registry->fourWheeler.carComponents.get()) car->EmptyDriverSeat();
    if (BikeComponents* bike = registry->twoWheeler.bikeComponents.get()) bike->EmptyDriverSeat();
    if (PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr)
        mode->PlayerDeathInCar(registry->transform()->position());
    registry->gameObject()->SetActive(false);
}

void AIVehicleAdvanceController::OnEnable() { canPickVehicle = true; }

void AIVehicleAdvanceController::OnCollisionEnter(const engine::Collision& collision) {
    VehicleScriptsContainer* registry = Registry();
    if (!registry || !PlayerCharacterScriptsContainer::Instance()) return;
    AIContoller* population = AIContoller::Instance();
    DistanceFromPlayerController* distance = registry->distanceFromPlayerController.get();
    if (distance && population && distance->distanceFromPlayerValue > population->distanceToStopCollisionExtras) return;
    // TODO(vehicles): running over enemies and the player.
    const float now = engine::Time::time();
    if (now < lastCollisionTime + maxWaitTimeBetweenCollision) return;
    lastCollisionTime = now;
    engine::GameObject* other = collision.gameObject;
    const bool vehicleHit = other && other->CompareTag("Vehicle");
    const bool wallHit = other && other->CompareTag("Wall");
    AIVehicle* driver = registry->aIVehicle.get();
    const bool byPlayerDriver = driver && driver->vehicleStatus == VehicleStatus::Player;
    if ((vehicleHit || wallHit) && registry->healthSystem) {
        VehicleScriptsContainer* rammer =
            collision.rigidbody ? collision.rigidbody->GetComponent<VehicleScriptsContainer>() : nullptr;
        const bool credited = !byPlayerDriver && rammer && rammer->aIVehicle &&
                              rammer->aIVehicle->vehicleStatus == VehicleStatus::Player;
        registry->healthSystem->SubstractHealth(static_cast<float>(registry->healthSystem->MaxHp) * 0.1f, credited);
    }
    BikeControl* bike = registry->twoWheeler.bikeControl.get();
    VehicleControl* car = registry->fourWheeler.vehicleControl.get();
    if (registry->vehicleType == VehicleType::TwoWheeler && bike) {
        if (byPlayerDriver && bike->speed > 50 && (vehicleHit || wallHit)) {
            bike->Crashed();
            VehicleReport::Note("bike crashed", gameObject(), {{"hit", other->name}});
            if (InputsHandler* hub = InputsHandler::Instance()) hub->GetOutVehicle();
        } else if (!byPlayerDriver && !bike->crash && bike->speed > 50 && vehicleHit) {
            bike->Crashed();
            VehicleReport::Note("bike crashed", gameObject(), {{"hit", other->name}});
        }
    } else if (registry->vehicleType == VehicleType::FourWheeler && car && byPlayerDriver && car->speed > 50 && vehicleHit) {
        collidedVehicleScriptsContainer =
            collision.rigidbody ? collision.rigidbody->GetComponent<VehicleScriptsContainer>() : nullptr;
        VehicleScriptsContainer* hit = collidedVehicleScriptsContainer.get();
        if (hit && hit->vehicleType == VehicleType::TwoWheeler && hit->twoWheeler.bikeControl) {
            hit->twoWheeler.bikeControl->Crashed();
            VehicleReport::Note("bike crashed", hit->gameObject(), {{"hit", gameObject()->name}});
        }
    }
}

void AIVehicleAdvanceController::LiftCrashedVehicle() {
    canPickVehicle = false;
    VehicleScriptsContainer* registry = Registry();
    if (!registry || registry->vehicleType != VehicleType::TwoWheeler) return;
    if (registry->_rigidBody) registry->_rigidBody->isKinematic = true;
    if (lift_.IsRunning()) StopCoroutine(lift_);
    lift_ = StartCoroutine(ResetBikeRotation());
}

engine::Routine AIVehicleAdvanceController::ResetBikeRotation() {
    VehicleScriptsContainer* registry = Registry();
    while (timeSinceRotationReset < 2.f) {
        engine::Transform* t = transform();
        engine::Quaternion current = t->rotation();
        engine::Quaternion upright = current;
        upright.x = 0;
        upright.z = 0;
        upright = glm::normalize(upright);
        const float dt = engine::Time::fixedDeltaTime();
        t->SetRotation(glm::slerp(current, upright, engine::Mathf::Clamp01(dt * speedToRecover)));
        timeSinceRotationReset += dt;
        co_await engine::WaitForFixedUpdate();
    }
    if (registry && registry->_rigidBody) registry->_rigidBody->isKinematic = false;
    timeSinceRotationReset = 0;
    if (registry && registry->twoWheeler.bikeControl) registry->twoWheeler.bikeControl->crash = false;
    if (PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance())
        if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("LiftingBike", false);
    canPickVehicle = true;
    VehicleReport::Note("bike recovered", gameObject());
}
