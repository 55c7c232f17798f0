#pragma once
// The damage controller of a car or motorbike: weapon and blast hits, close-combat blows,
// crashes on contact, lifting a fallen motorbike, and the player taken out first when the
// vehicle goes with them inside. Smoke, the wreck and the set-up modes come with the vehicles.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"

class HealthSystem;
class VehicleScriptsContainer;

namespace engine {
class Animator;
struct Collision;
}

class AIVehicleAdvanceController : public engine::Component, public IDamagable<DamageObject> {
    SKY_COMPONENT(AIVehicleAdvanceController, engine::Component)
public:
    bool isVehicleIsJetSki = false;
    engine::Ref<VehicleScriptsContainer> collidedVehicleScriptsContainer;
    float maxWaitTimeBetweenCollision = 1;
    float lastCollisionTime = 0;
    bool canPickVehicle = true;
    float speedToRecover = 2;
    float timeSinceRotationReset = 0;

    // A shot or a blast: the damage off the vehicle's health, then its hit reaction.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false);
    // A close-combat blow: a weapon's in full; fists and feet an eighth at half health or
    // less, a half above it.
    void Hit(const DamageObject& DO, bool isDamageByPlayer) override;
    // With the player in the vehicle (driving, boarding or getting out): the player out of
    // it, the player's death in the car, the vehicle gone.
    void IfPlayerIsInVehicleThenKillItFirst();
    // Rights a fallen motorbike over 2 s of physics steps.
    void LiftCrashedVehicle();

    // The damage a blow does to a vehicle whose health stands at `healthPercentage`.
    static int32_t BlowDamage(const DamageObject& DO, int32_t healthPercentage);
    // The reaction on a vehicle's hit animator: "Hit" and a random "HitIndex" of 0, 1 or 2.
    static void PlayHitReaction(engine::Animator* hitAnimator);

    void OnEnable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    VehicleScriptsContainer* Registry() const;
    engine::Routine ResetBikeRotation();
    engine::RoutineHandle lift_;
};
