#pragma once
// Helicopter controller and damage. For now it has the weapon and blast hit; the flight
// comes with the vehicles.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
}
class HealthSystem;

class HelicopterControls : public engine::Component {
    SKY_COMPONENT(HelicopterControls, engine::Component)
public:
    engine::Ref<HealthSystem> healthSystem;
    engine::Ref<engine::Animator> hitAnimator;

    // Gunfire and blasts: the damage off its own health, then its hit animation.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false);
};
