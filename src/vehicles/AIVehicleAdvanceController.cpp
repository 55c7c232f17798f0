/*
 * Takes a vehicle from damage to wreck and back, and configures it for its role in the world. Hits
 * and collisions lower the registry's HealthSystem, whose events come back through OnHealthChange
 * and Death. Falling health latches a crashed and then an extremely damaged stage, and the second
 * starts a count-down that ends in VehicleDestroyer. LiftCrashedVehicle and
 * RecoverDestroyedVehicle clear the latches so that the stages can fire again. The numbered
 * set-ups share SetUpCommon and then set the seat, identity and status for their role.
 */
#include "vehicles/AIVehicleAdvanceController.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/CurrentPlayerStruct.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "core/input/InputsHandler.hpp"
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
#include "player/PlayerRagdollController.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/DetachableObject.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "vehicles/PassengersInCarController.hpp"
#include "vehicles/VehicleControl.hpp"
#include "vehicles/VehicleExplosionForce.hpp"
#include "vehicles/VehicleReport.hpp"
#include "weapons/OstrevoObjectPool.hpp"

SKY_DEFINE_COMPONENT(AIVehicleAdvanceController) {
    using A = AIVehicleAdvanceController;
    r.Field("isVehicleIsJetSki", &A::isVehicleIsJetSki);
    r.Field("destroyedVehicleEffectNumber", &A::destroyedVehicleEffectNumber);
    r.Field("OnDeathKillCountToAdd", &A::OnDeathKillCountToAdd);
    // As reflected fields, the three latches can be set from outside; a vehicle that starts with
    // one set skips that stage until a lift or a recovery clears it.
    r.Field("isCrashedEventSent", &A::isCrashedEventSent);
    r.Field("isVehicleExtremelyDamagedEventSent", &A::isVehicleExtremelyDamagedEventSent);
    r.Field("isVehicleDestroyedEventSent", &A::isVehicleDestroyedEventSent);
    r.Field("maxWaitTimeBetweenCollision", &A::maxWaitTimeBetweenCollision);
    r.Field("canPickVehicle", &A::canPickVehicle);
    r.Field("speedToRecover", &A::speedToRecover);
    r.Method("IfPlayerIsInVehicleThenKillItFirst", &A::IfPlayerIsInVehicleThenKillItFirst);
    r.Method("LiftCrashedVehicle", &A::LiftCrashedVehicle);
    r.Method("RecoverDestroyedVehicle", &A::RecoverDestroyedVehicle);
    r.Method("DisableSmokeEffects", &A::DisableSmokeEffects);
    r.Method("_1SetUpVehicleToPublicAI", &A::_1SetUpVehicleToPublicAI);
    r.Method("_2SetUpVehicleToStandIdleInEnvironment", &A::_2SetUpVehicleToStandIdleInEnvironment);
    r.Method("_3SetUpVehicleToFollowPath", &A::_3SetUpVehicleToFollowPath);
    r.Method("_4SetUpVehicleToPoliceVehicle", &A::_4SetUpVehicleToPoliceVehicle);
    r.Method("SetUpVehicleToHavePassengers", &A::SetUpVehicleToHavePassengers);
}

// The component may sit on the vehicle's root or on a child, so its own object is tried before the
// parents. The result is not cached and can be null, which callers have to check.
VehicleScriptsContainer* AIVehicleAdvanceController::Registry() const {
    if (auto* registry = GetComponent<VehicleScriptsContainer>()) return registry;
    return GetComponentInParent<VehicleScriptsContainer>();
}

// Weapon damage counts in full. Other blows are halved above 50 percent health and cut to an
// eighth from 50 down: a blow of 40 takes 20 at 51 percent but 5 at 50. The fraction is dropped,
// so a blow of 7 takes 3, or 0 in the lower half.
int32_t AIVehicleAdvanceController::BlowDamage(const DamageObject& DO, int32_t healthPercentage) {
    if (DO.isWeaponAttack()) return DO.damage();
    return DO.damage() / (healthPercentage <= 50 ? 8 : 2);
}

void AIVehicleAdvanceController::PlayHitReaction(engine::Animator* hitAnimator) {
    if (!hitAnimator) return;
    hitAnimator->SetTrigger("Hit");
    hitAnimator->SetInteger("HitIndex", engine::Random::Range(0, 3));
}

// This overload takes the damage as given, without the scaling of BlowDamage, and ignores who hit,
// where, and the knock-back request.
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
    // The percentage is read before the subtraction, so a blow that takes the vehicle below half
    // is still scaled by the health it had before.
    if (health) health->SubstractHealth(BlowDamage(DO, health->CurrentHpPercentage()), isDamageByPlayer);
    if (registry) PlayHitReaction(registry->hitAnimator.get());
}

// Gets the player out of the vehicle and reports the death to the player's controller; with nobody
// inside it changes nothing. Both Death and the count-down call it, since either can be the first
// to find the player aboard.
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
    // The order matters: the player sits under the vehicle in the hierarchy, so it is detached and
    // the seats emptied before the vehicle is deactivated at the end. Otherwise the player's
    // object would be switched off along with it.
    if (drive) drive->DetachFromVehicle();
    if (CarComponents* car = registry->fourWheeler.carComponents.get()) car->EmptyDriverSeat();
    if (BikeComponents* bike = registry->twoWheeler.bikeComponents.get()) bike->EmptyDriverSeat();
    if (PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr)
        mode->PlayerDeathInCar(registry->transform()->position());
    registry->gameObject()->SetActive(false);
}

void AIVehicleAdvanceController::OnEnable() {
    canPickVehicle = true;
    VehicleScriptsContainer* registry = Registry();
    HealthSystem* health = registry ? registry->healthSystem.get() : nullptr;
    // listened_ remembers whose events are already subscribed to, so enabling twice on the same
    // health does not add the listeners again and handle one hit twice.
    if (!health || health == listened_) return;
    health->onDeath.AddListener([this](bool byPlayer) { Death(byPlayer); }, this);
    health->onHealthChnageLocalEvent.AddListener([this](float amount, bool byPlayer) { OnHealthChange(amount, byPlayer); },
                                                 this);
    listened_ = health;
}

void AIVehicleAdvanceController::OnDisable() {
    VehicleScriptsContainer* registry = Registry();
    HealthSystem* health = registry ? registry->healthSystem.get() : nullptr;
    if (health && health == listened_) {
        // The listeners were added with this component as their owner, so only its own are removed
        // and those of others on the same health stay.
        health->onDeath.RemoveListeners(this);
        health->onHealthChnageLocalEvent.RemoveListeners(this);
    }
    // Cleared even when nothing was removed, so that the next OnEnable subscribes afresh.
    listened_ = nullptr;
}

bool AIVehicleAdvanceController::DrivenByPlayer() const {
    VehicleScriptsContainer* registry = Registry();
    return registry && registry->aIVehicle && registry->aIVehicle->vehicleStatus == VehicleStatus::Player;
}

// Answers each health change with the stages now due. Both tests can pass in one call: a hit that
// drops health from 80 to 20 percent crashes the vehicle and starts the extreme stage at once.
// Exactly 70 does not crash it, while exactly 24 does count as extremely damaged.
void AIVehicleAdvanceController::OnHealthChange(float amount, bool byPlayer) {
    VehicleScriptsContainer* registry = Registry();
    HealthSystem* health = registry ? registry->healthSystem.get() : nullptr;
    if (!health) return;
    const int percentage = health->CurrentHpPercentage();
    if (percentage < 70 && !isCrashedEventSent) VehicleCrashed();
    if (percentage <= 24 && !isVehicleExtremelyDamagedEventSent) VehicleExtremelyDamaged(byPlayer);
    if (byPlayer)
        GameSignals::DamageTextRequested().Invoke("-" + std::to_string(static_cast<int>(amount)),
                                                  registry->transform()->position() + engine::Vector3(0, 1.5f, 0),
                                                  engine::Color(1, 1, 1, 1));
}

// Relies on OnHealthChange having checked the registry. Only bikes and cars set the latch, so a
// vehicle of another type comes through here again at each health change below 70 percent.
void AIVehicleAdvanceController::VehicleCrashed() {
    VehicleScriptsContainer* registry = Registry();
    EnableSmokeEffect(SmokeEffectType::Crashed, false);
    if (registry->vehicleType == VehicleType::TwoWheeler) {
        // A bike under the player is not thrown over by lost health alone; for the player,
        // OnCollisionEnter does that on a fast impact.
        if (BikeControl* bike = registry->twoWheeler.bikeControl.get(); bike && !DrivenByPlayer()) bike->Crashed();
        isCrashedEventSent = true;
    } else if (registry->vehicleType == VehicleType::FourWheeler) {
        isCrashedEventSent = true;
    }
    VehicleReport::Note("vehicle crashed", registry->gameObject());
}

// Runs the last stage before destruction. The latch is set before the car's Crashed call, so a
// health change raised from inside that call would not enter the stage again.
void AIVehicleAdvanceController::VehicleExtremelyDamaged(bool byPlayer) {
    VehicleScriptsContainer* registry = Registry();
    EnableSmokeEffect(SmokeEffectType::ExtremelyDamaged, false);
    if (registry->vehicleType == VehicleType::TwoWheeler) {
        isVehicleExtremelyDamagedEventSent = true;
    } else if (registry->vehicleType == VehicleType::FourWheeler) {
        isVehicleExtremelyDamagedEventSent = true;
        if (VehicleControl* car = registry->fourWheeler.vehicleControl.get()) car->Crashed();
    }
    VehicleReport::Note("vehicle smoking", registry->gameObject(), {{"byPlayer", byPlayer}});
    // One destruction per vehicle life: a hit while the count-down runs (a type without the
    // latch, or a lift that cleared it) neither starts a second one nor undoes the first.
    if (isVehicleDestroyedEventSent || PostExtremeDamageCoroutine.IsRunning()) return;
    PostExtremeDamageCoroutine = StartCoroutine(PostExtremeDamage(byPlayer));
}

// Waits about four seconds of game time, then destroys the vehicle. The wait adds up deltaTime, so
// it follows the time scale and stands still while the game is frozen. byPlayer is the credit of
// the hit that started the count-down, and later hits do not change it.
engine::Routine AIVehicleAdvanceController::PostExtremeDamage(bool byPlayer) {
    co_await engine::WaitForEndOfFrame();
    float waited = 0;
    while (waited < 4.f) {
        co_await engine::WaitForEndOfFrame();
        waited += engine::Time::deltaTime();
    }
    // The player's death deactivates the vehicle; the rest still runs in this resumption.
    IfPlayerIsInVehicleThenKillItFirst();
    VehicleScriptsContainer* registry = Registry();
    if (registry && registry->healthSystem)
        registry->healthSystem->SubstractHealth(registry->healthSystem->MaxHp, byPlayer);
    VehicleDestroyer();
}

// Listener for the health's onDeath. It handles the player and the kill count but spawns no wreck;
// that is left to VehicleDestroyer at the end of the count-down.
void AIVehicleAdvanceController::Death(bool byPlayer) {
    VehicleScriptsContainer* registry = Registry();
    VehicleReport::Note("vehicle destroyed", registry ? registry->gameObject() : gameObject(), {{"byPlayer", byPlayer}});
    IfPlayerIsInVehicleThenKillItFirst();
    // Only a kill credited to the player is reported to the police chase, with this vehicle's own
    // count.
    if (byPlayer)
        if (PoliceChaseController* chase = PoliceChaseController::Instance()) chase->OnKillCallBack(OnDeathKillCountToAdd);
}

// Replaces the vehicle with its wreck: last smoke, latch, pooled wreck object, then removal
// through the distance controller. Without a pool there is no wreck, but the remaining steps still
// run.
void AIVehicleAdvanceController::VehicleDestroyer() {
    VehicleScriptsContainer* registry = Registry();
    if (!registry) return;
    EnableSmokeEffect(SmokeEffectType::Destroyed, false);
    if (registry->vehicleType == VehicleType::FourWheeler || registry->vehicleType == VehicleType::TwoWheeler)
        isVehicleDestroyedEventSent = true;
    // The position is read before the culling call below can switch the vehicle off or move it.
    const engine::Vector3 at = registry->transform()->position();
    if (OstrevoObjectPool* pool = OstrevoObjectPool::Instance()) {
        // The quaternion takes w first, so 1, 0, 0, 0 is no rotation: the wreck stands upright
        // whatever way the vehicle lay.
        runtimeDestroyedObject = pool->SpawnPooledObj(destroyedVehicleEffectNumber, at, engine::Quaternion(1, 0, 0, 0), true);
        // A copy the pool had to recycle comes back inactive: switched on here, and its blast
        // restarted the way its enabling does, so it blasts once.
        if (engine::GameObject* wreck = runtimeDestroyedObject.get(); wreck && !wreck->activeSelf()) {
            wreck->SetActive(true);
            runTimeVehicleExplosionForce = wreck->GetComponent<VehicleExplosionForce>();
            if (VehicleExplosionForce* blast = runTimeVehicleExplosionForce.get()) blast->OnEnable();
        }
    }
    VehicleReport::Note("vehicle wrecked", registry->gameObject(),
                        {{"wreck", runtimeDestroyedObject ? runtimeDestroyedObject->name : std::string()}});
    // A vehicle whose status is still Player is not handed to the distance controller.
    if (!DrivenByPlayer())
        if (DistanceFromPlayerController* culling = registry->distanceFromPlayerController.get())
            culling->DisableAICharacter(false);
}

// The enum value is the index into smokeObjectList, so the list must be in the order of
// SmokeEffectType. Empty slots are skipped, and an index past the end switches nothing on. The
// damage stages pass false for doDisableOthers, so their smokes add up as the damage grows.
void AIVehicleAdvanceController::EnableSmokeEffect(SmokeEffectType smokeEffectType, bool doDisableOthers) {
    VehicleScriptsContainer* registry = Registry();
    if (!registry) return;
    const size_t index = static_cast<size_t>(smokeEffectType);
    for (size_t i = 0; i < registry->smokeObjectList.size(); ++i) {
        engine::GameObject* smoke = registry->smokeObjectList[i].get();
        if (!smoke) continue;
        if (i == index) smoke->SetActive(true);
        else if (doDisableOthers) smoke->SetActive(false);
    }
}

void AIVehicleAdvanceController::DisableSmokeEffects() {
    VehicleScriptsContainer* registry = Registry();
    if (!registry) return;
    for (auto& smoke : registry->smokeObjectList)
        if (smoke) smoke->SetActive(false);
}

// Brings a wrecked vehicle back to use: smoke off, crash state undone, doors and loose parts
// restored, latches cleared. It does not refill the health itself.
void AIVehicleAdvanceController::RecoverDestroyedVehicle() {
    VehicleScriptsContainer* registry = Registry();
    if (!registry) return;
    DisableSmokeEffects();
    if (registry->vehicleType == VehicleType::TwoWheeler) {
        if (BikeControl* bike = registry->twoWheeler.bikeControl.get()) bike->RecoverFromCrash();
    } else if (registry->vehicleType == VehicleType::FourWheeler) {
        if (VehicleControl* car = registry->fourWheeler.vehicleControl.get()) car->RecoverFromCrash();
        // The doors are generated before the loop below, so that the loop already finds the new
        // ones among the children.
        if (CarComponents* seat = registry->fourWheeler.carComponents.get()) seat->GenerateDoorsInstances();
    }
    // Every loose part back (the doors again through the seat), with the mass it took.
    for (DetachableObject* part : registry->gameObject()->GetComponentsInChildren<DetachableObject>(true))
        part->OnRecoverDestroyedVehicle();
    // Cleared last, after the parts are back, so that the damage stages start again from the first
    // one.
    isCrashedEventSent = isVehicleExtremelyDamagedEventSent = isVehicleDestroyedEventSent = false;
    canPickVehicle = true;
}

// Handles impacts in two layers. Running over an enemy or the player is tested at each collision
// callback; health loss and bike crashes come after the contact and waiting-time filters. Nothing
// happens without a player in the scene.
void AIVehicleAdvanceController::OnCollisionEnter(const engine::Collision& collision) {
    VehicleScriptsContainer* registry = Registry();
    if (!registry || !PlayerCharacterScriptsContainer::Instance()) return;
    AIContoller* population = AIContoller::Instance();
    DistanceFromPlayerController* distance = registry->distanceFromPlayerController.get();
    // Vehicles too far from the player skip the whole reaction. A missing distance controller or
    // population controller counts as near enough.
    if (distance && population && distance->distanceFromPlayerValue > population->distanceToStopCollisionExtras) return;
    engine::GameObject* struck = collision.gameObject;
    engine::Rigidbody* struckBody = collision.collider ? collision.collider->attachedRigidbody() : collision.rigidbody;
    AIVehicle* self = registry->aIVehicle.get();
    const float vehicleSpeed = self ? self->vehicleSpeed : 0.f;
    // An enemy dies at once if its own body moves faster than 5 or the player's vehicle faster
    // than 20. The whole CurrentHp is taken, so the enemy's health total makes no difference, and
    // the kill is credited to the player.
    if (struck && struckBody && struck->CompareTag("Enemy") && DrivenByPlayer() &&
        (glm::length(struckBody->velocity()) > 5.f || vehicleSpeed > 20.f)) {
        if (HealthSystem* victim = struckBody->GetComponent<HealthSystem>())
            victim->SubstractHealth(victim->CurrentHp, true);
    }
    // Only a vehicle that the player does not drive can knock the player down, and only above a
    // speed of 30.
    if (struck && struckBody && struck->CompareTag("Player") && !DrivenByPlayer() && vehicleSpeed > 30.f) {
        PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
        if (PlayerRagdollController* ragdoll = player->playerRagdollController.get())
            ragdoll->EnableRagdoll(VehicleType::FourWheeler, registry->_rigidBody.get());
        AmbrelDebugExtensions::LogError("Player Ragdoll", this);
    }
    // Only a contact that begins counts as a collision: one that the solver dropped for a
    // moment and picked up again (a car resting against a wall) cost health every second.
    if (!ContactBegins(collision.collider)) return;
    const float now = engine::Time::time();
    // One waiting time covers contacts with any object. With a wait of 1 second and a collision at
    // 10.0, another at 10.4 is ignored and one at 11.0 counts.
    if (now < lastCollisionTime + maxWaitTimeBetweenCollision) return;
    // Stored before the tags are tested, so a bump against something that is neither vehicle nor
    // wall starts the waiting time too.
    lastCollisionTime = now;
    engine::GameObject* other = collision.gameObject;
    const bool vehicleHit = other && other->CompareTag("Vehicle");
    const bool wallHit = other && other->CompareTag("Wall");
    AIVehicle* driver = registry->aIVehicle.get();
    const bool byPlayerDriver = driver && driver->vehicleStatus == VehicleStatus::Player;
    if ((vehicleHit || wallHit) && registry->healthSystem) {
        VehicleScriptsContainer* rammer =
            collision.rigidbody ? collision.rigidbody->GetComponent<VehicleScriptsContainer>() : nullptr;
        // The loss is credited to the player only when the player's vehicle rammed this one;
        // damage the player does to the vehicle it drives is not.
        const bool credited = !byPlayerDriver && rammer && rammer->aIVehicle &&
                              rammer->aIVehicle->vehicleStatus == VehicleStatus::Player;
        // Each counted impact costs a tenth of the full health, not of what is left: with a MaxHp
        // of 500 it is 50 each time.
        registry->healthSystem->SubstractHealth(static_cast<float>(registry->healthSystem->MaxHp) * 0.1f, credited);
    }
    BikeControl* bike = registry->twoWheeler.bikeControl.get();
    VehicleControl* car = registry->fourWheeler.vehicleControl.get();
    if (registry->vehicleType == VehicleType::TwoWheeler && bike) {
        // Above 50 the player's bike crashes on a vehicle or a wall, and the player is asked to
        // get out. The branch for other drivers reacts only to vehicles and skips a bike that is
        // already down.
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

// Tells a new contact from one that was lost a moment ago. A collider that left no more than
// kSameContactGap ago counts as the same contact; a longer gap makes it a new one. The same pass
// drops outdated entries and those whose collider is gone, which keeps the list short.
bool AIVehicleAdvanceController::ContactBegins(engine::Collider* other) {
    const float now = engine::Time::time();
    bool begins = true;
    for (size_t i = 0; i < lostContacts_.size();) {
        LostContact& lost = lostContacts_[i];
        const bool stale = !lost.collider || now - lost.at > kSameContactGap;
        if (!stale && lost.collider.get() == other) begins = false;
        if (stale || lost.collider.get() == other) {
            // The last entry moves into the freed place, and i stays put so that the moved entry
            // is examined too. The order of the list has no meaning.
            lost = lostContacts_.back();
            lostContacts_.pop_back();
        } else {
            ++i;
        }
    }
    return begins;
}

// Remembers when a collider was last let go, for ContactBegins to compare with. A known collider
// only gets a new time, so it has one entry however often it leaves.
void AIVehicleAdvanceController::OnCollisionExit(const engine::Collision& collision) {
    if (!collision.collider) return;
    const float now = engine::Time::time();
    for (LostContact& lost : lostContacts_)
        if (lost.collider.get() == collision.collider) {
            lost.at = now;
            return;
        }
    lostContacts_.push_back({collision.collider, now});
}

// Starts putting a fallen bike upright. The latches are cleared so that later damage can trigger
// the stages again, and the vehicle cannot be picked until ResetBikeRotation ends.
void AIVehicleAdvanceController::LiftCrashedVehicle() {
    isCrashedEventSent = isVehicleExtremelyDamagedEventSent = isVehicleDestroyedEventSent = false;
    canPickVehicle = false;
    VehicleScriptsContainer* registry = Registry();
    if (!registry || registry->vehicleType != VehicleType::TwoWheeler) return;
    // Kinematic while it is turned, so that gravity and contacts do not work against the rotation;
    // ResetBikeRotation gives the body back to physics.
    if (registry->_rigidBody) registry->_rigidBody->isKinematic = true;
    // Two lifts at once would turn the bike and count the time twice for each step, so a running
    // one is stopped first.
    if (lift_.IsRunning()) StopCoroutine(lift_);
    lift_ = StartCoroutine(ResetBikeRotation());
}

engine::Routine AIVehicleAdvanceController::ResetBikeRotation() {
    VehicleScriptsContainer* registry = Registry();
    while (timeSinceRotationReset < 2.f) {
        engine::Transform* t = transform();
        engine::Quaternion current = t->rotation();
        engine::Quaternion upright = current;
        // Dropping x and z and normalising leaves the turn about the vertical axis alone: the bike
        // rises but keeps its heading.
        upright.x = 0;
        upright.z = 0;
        upright = glm::normalize(upright);
        const float dt = engine::Time::fixedDeltaTime();
        // Each step covers a share of the remaining tilt, fast at first and then gentler. With a
        // step of 0.02 and a speedToRecover of 5 the share is 0.1, repeated for about 100 steps
        // until two seconds are full. The clamp stops a large speed from overshooting.
        t->SetRotation(glm::slerp(current, upright, engine::Mathf::Clamp01(dt * speedToRecover)));
        timeSinceRotationReset += dt;
        co_await engine::WaitForFixedUpdate();
    }
    if (registry && registry->_rigidBody) registry->_rigidBody->isKinematic = false;
    // Reset at the end so that the next lift has its full two seconds.
    timeSinceRotationReset = 0;
    if (registry && registry->twoWheeler.bikeControl) registry->twoWheeler.bikeControl->crash = false;
    if (PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance())
        if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("LiftingBike", false);
    canPickVehicle = true;
    VehicleReport::Note("bike recovered", gameObject());
}

// Does the part the four set-ups share and returns the seat component for them to fill in. It is
// null without a registry or a seat, so they check it. Anything that is not a two-wheeler gets the
// car seat.
VehicleSeat* AIVehicleAdvanceController::SetUpCommon(bool pathFollower, bool culling) {
    VehicleScriptsContainer* registry = Registry();
    if (!registry) return nullptr;
    if (AIVehiclePathFollower* follower = registry->aiVehiclePathFollower.get()) follower->SetEnabled(pathFollower);
    if (DistanceFromPlayerController* distance = registry->distanceFromPlayerController.get()) {
        distance->SetEnabled(culling);
        // Starting at 0 makes the vehicle count as near the player, so OnCollisionEnter does not
        // skip its impacts before a distance has been measured.
        distance->distanceFromPlayerValue = 0;
        distance->vehicle = true;
        distance->human = false;
    }
    if (CM_CameraConfig* camera = registry->cameraConfig.get()) {
        camera->targetedPlayerState = CurrentPlayerStateEnum::Driving;
        camera->forceOverrideValues = true;
    }
    if (registry->vehicleType == VehicleType::TwoWheeler) return registry->twoWheeler.bikeComponents.get();
    return registry->fourWheeler.carComponents.get();
}

// For ordinary traffic: distance culling on, path follower off, and no driver created at start,
// although the status already says AI.
void AIVehicleAdvanceController::_1SetUpVehicleToPublicAI() {
    VehicleSeat* seat = SetUpCommon(false, true);
    if (seat) {
        seat->doOverridePassengers = false;
        seat->doEjectDriverOnStopPoint = true;
        seat->instantiateDriverOnStart = false;
    }
    if (AIVehicle* driver = Registry() ? Registry()->aIVehicle.get() : nullptr) {
        driver->aIIdentity = AIIdentity::Public;
        driver->vehicleStatus = VehicleStatus::AI;
    }
}

// For a parked vehicle: neither path follower nor culling runs, and the status is EmptyOff.
// Identity and passenger override keep their earlier values.
void AIVehicleAdvanceController::_2SetUpVehicleToStandIdleInEnvironment() {
    VehicleSeat* seat = SetUpCommon(false, false);
    if (seat) {
        seat->doEjectDriverOnStopPoint = true;
        seat->instantiateDriverOnStart = false;
    }
    if (AIVehicle* driver = Registry() ? Registry()->aIVehicle.get() : nullptr) driver->vehicleStatus = VehicleStatus::EmptyOff;
}

// The only set-up that turns the path follower on and has the seat create a driver at start;
// culling is off, so distance does not take the vehicle from its path.
void AIVehicleAdvanceController::_3SetUpVehicleToFollowPath() {
    VehicleSeat* seat = SetUpCommon(true, false);
    if (seat) {
        seat->doEjectDriverOnStopPoint = true;
        seat->instantiateDriverOnStart = true;
    }
    if (AIVehicle* driver = Registry() ? Registry()->aIVehicle.get() : nullptr)
        driver->vehicleStatus = VehicleStatus::FollowingPath;
}

// Seat values match the public set-up, but the vehicle begins empty and is marked as police twice:
// in the driver's identity and in the distance controller.
void AIVehicleAdvanceController::_4SetUpVehicleToPoliceVehicle() {
    VehicleSeat* seat = SetUpCommon(false, true);
    if (seat) {
        seat->doOverridePassengers = false;
        seat->doEjectDriverOnStopPoint = true;
        seat->instantiateDriverOnStart = false;
    }
    VehicleScriptsContainer* registry = Registry();
    if (!registry) return;
    if (AIVehicle* driver = registry->aIVehicle.get()) {
        driver->aIIdentity = AIIdentity::Police;
        driver->vehicleStatus = VehicleStatus::EmptyOff;
    }
    if (DistanceFromPlayerController* distance = registry->distanceFromPlayerController.get()) distance->isPolice = true;
    if (PassengersInCarController* passengers = registry->passengersCarController.get()) {
        passengers->SetEnabled(true);
        passengers->doOverridePassengers = false;
    }
}

// An addition to the other set-ups, not one of its own. Call it after the police set-up, which
// switches the same override off again.
void AIVehicleAdvanceController::SetUpVehicleToHavePassengers() {
    VehicleScriptsContainer* registry = Registry();
    PassengersInCarController* passengers = registry ? registry->passengersCarController.get() : nullptr;
    if (!passengers) {
        AmbrelDebugExtensions::LogError("Add Passengers Car Controller", this);
        return;
    }
    passengers->SetEnabled(true);
    passengers->doOverridePassengers = true;
}
