#pragma once
// The damage controller of a car or motorbike. For now it has the weapon and blast hit;
// the rest comes with the vehicles.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class AIVehicleAdvanceController : public engine::Component {
    SKY_COMPONENT(AIVehicleAdvanceController, engine::Component)
public:
    // Gunfire and blasts: the damage off the vehicle's health, then its hit animation.
    // The inflictor, the point and the knock-back are not used.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false);
};
