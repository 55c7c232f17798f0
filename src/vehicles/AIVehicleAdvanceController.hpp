#pragma once
// The damage controller of a car or motorbike: weapon and blast hits, close-combat blows and
// crashes on contact reach the vehicle's health here; the health level turns into three smoke
// stages, a crash of the physics, a destruction 4 s after heavy damage with a pooled wreck, the
// player's death when inside, and a kill report to the wanted level when the player caused it.
// It also lifts a fallen motorbike and restores a vehicle the spawner re-uses.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"
#include "player/IGunfireDamagable.hpp"

#include <vector>

class HealthSystem;
class VehicleExplosionForce;
class VehicleSeat;
class VehicleScriptsContainer;

namespace engine {
class Animator;
class Collider;
struct Collision;
}  // namespace engine


class AIVehicleAdvanceController : public engine::Component, public IDamagable<DamageObject>, public IGunfireDamagable {
    SKY_COMPONENT(AIVehicleAdvanceController, engine::Component)
public:
    bool isVehicleIsJetSki = false;
    // Registry index of this vehicle's wreck in the effect pool.
    int destroyedVehicleEffectNumber = 0;
    // Kills reported to the wanted level when the player destroys the vehicle.
    int OnDeathKillCountToAdd = 2;
    bool isCrashedEventSent = false;
    bool isVehicleExtremelyDamagedEventSent = false;
    engine::RoutineHandle PostExtremeDamageCoroutine;
    engine::Ref<engine::GameObject> runtimeDestroyedObject;
    engine::Ref<VehicleExplosionForce> runTimeVehicleExplosionForce;
    bool isVehicleDestroyedEventSent = false;
    engine::Ref<VehicleScriptsContainer> collidedVehicleScriptsContainer;
    float maxWaitTimeBetweenCollision = 1;
    float lastCollisionTime = 0;
    bool canPickVehicle = true;
    float speedToRecover = 2;
    float timeSinceRotationReset = 0;

    // A shot or a blast: the damage off the vehicle's health, then its hit reaction.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false) override;
    // A close-combat blow: a weapon's in full; fists and feet an eighth at half health or
    // less, a half above it.
    void Hit(const DamageObject& DO, bool isDamageByPlayer) override;
    // With the player in the vehicle (driving, boarding or getting out): the player out of
    // it, the player's death in the car, the vehicle gone.
    void IfPlayerIsInVehicleThenKillItFirst();
    // Rights a fallen motorbike over 2 s of physics steps.
    void LiftCrashedVehicle();
    // Smoke, crash and latches undone for a vehicle the spawner puts back on the road (the
    // caller refills the health).
    void RecoverDestroyedVehicle();
    void EnableSmokeEffect(SmokeEffectType smokeEffectType, bool doDisableOthers);

    // Authoring steps that make a vehicle template public traffic, a parked vehicle, a path
    // follower, a police vehicle or one that carries passengers; called by name.
    void _1SetUpVehicleToPublicAI();
    void _2SetUpVehicleToStandIdleInEnvironment();
    void _3SetUpVehicleToFollowPath();
    void _4SetUpVehicleToPoliceVehicle();
    void SetUpVehicleToHavePassengers();
    void DisableSmokeEffects();

    // Listeners of the health.
    void OnHealthChange(float amount, bool byPlayer);
    void Death(bool byPlayer);

    // The damage a blow does to a vehicle whose health stands at `healthPercentage`.
    static int32_t BlowDamage(const DamageObject& DO, int32_t healthPercentage);
    // The reaction on a vehicle's hit animator: "Hit" and a random "HitIndex" of 0, 1 or 2.
    static void PlayHitReaction(engine::Animator* hitAnimator);

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    // A contact lost and found again within this many seconds (a car resting against a wall
    // that the solver lets go of for a step) is the same contact, not a new collision.
    static constexpr float kSameContactGap = 0.5f;

private:
    VehicleScriptsContainer* Registry() const;
    // What every set-up step shares: the path follower and the culling on or off, the culling
    // reset and marked as a vehicle's, the camera forced to the driving view. Returns the seat.
    VehicleSeat* SetUpCommon(bool pathFollower, bool culling);
    void VehicleCrashed();
    void VehicleExtremelyDamaged(bool byPlayer);
    engine::Routine PostExtremeDamage(bool byPlayer);
    void VehicleDestroyer();
    bool DrivenByPlayer() const;
    engine::Routine ResetBikeRotation();
    engine::RoutineHandle lift_;
    HealthSystem* listened_ = nullptr;
    // Colliders whose contact ended lately, with the game time it ended.
    struct LostContact {
        engine::Ref<engine::Collider> collider;
        float at = 0;
    };
    std::vector<LostContact> lostContacts_;
    bool ContactBegins(engine::Collider* other);
};
