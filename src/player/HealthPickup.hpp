#pragma once
// Heals every player that comes within reach, once, then goes.
#include "engine/Reflect.hpp"

#include <cstdint>
#include <string>
#include <vector>

class HealthPickup : public engine::Component {
    SKY_COMPONENT(HealthPickup, engine::Component)
public:
    int32_t RestoreHP = 1;
    std::string pickupSFX;
    engine::TemplateRef pickupEffect;
    float pickUpRange = 1.f;
    // Every object tagged "Player" when the pickup starts.
    std::vector<engine::Ref<engine::GameObject>> Players;

    void AddHealthToPlayer(engine::GameObject* player);

    void Start() override;
    void LateUpdate() override;

private:
    // Taken: the object is on its way out and heals nobody again.
    bool taken_ = false;
};
