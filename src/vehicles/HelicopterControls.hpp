#pragma once
// Helicopter controller and damage. For now it has the weapon and blast hit; the flight
// comes with the vehicles.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"
#include "player/IHelicopter.hpp"
#include "population/PopulationEnums.hpp"

namespace engine {
class Animator;
}
class HealthSystem;

class HelicopterControls : public engine::Component, public IDamagable<DamageObject>, public IHelicopter {
    SKY_COMPONENT(HelicopterControls, engine::Component)
public:
    engine::Ref<HealthSystem> healthSystem;
    engine::Ref<engine::Animator> hitAnimator;
    // Player while the player flies it.
    VehicleStatus vehicleStatus = VehicleStatus::EmptyOff;

    // Gunfire and blasts: the damage off its own health, then its hit animation.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false) override;
    HealthSystem* Health() const override { return healthSystem.get(); }
    bool IsFlownByPlayer() const override { return vehicleStatus == VehicleStatus::Player; }
    // A close-combat blow, as a car takes it, then the hit animation.
    void Hit(const DamageObject& DO, bool isDamageByPlayer) override;
    // With the player flying it: the player's death at the helicopter's place.
    void IfPlayerIsInVehicleThenKillItFirst();
};
