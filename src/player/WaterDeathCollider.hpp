#pragma once
// Deep, deadly water: a trigger volume. The player, or a vehicle the player drives, staying
// inside it for more than 3 s dies, once per volume. The timer starts again whenever any
// collider comes in, and each counting collider adds the step, so a vehicle with several
// colliders gets there sooner: the game has always timed it so.
#include "engine/Reflect.hpp"

namespace engine {
class Collider;
}

class WaterDeathCollider : public engine::Component {
    SKY_COMPONENT(WaterDeathCollider, engine::Component)
public:
    float timeInCollision = 0.f;
    bool didLevelFailedCalled = false;

    static constexpr float kDeadlyTime = 3.f;
    static constexpr int kDeadlyDamage = 999999;

    // The object of the collider's attached body; null for a collider without one (the water
    // volumes ignore those).
    static engine::GameObject* BodyObject(const engine::Collider* other);
    // The player's own body, or a vehicle the player drives.
    static bool Counts(const engine::Collider* other);

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
};
