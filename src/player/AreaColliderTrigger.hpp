#pragma once
// The trigger a cleared wave leaves behind: the player walking through it starts the next wave.
#include "engine/Reflect.hpp"

class EnemyWaveSystem;

class AreaColliderTrigger : public engine::Component {
    SKY_COMPONENT(AreaColliderTrigger, engine::Component)
public:
    engine::Ref<::EnemyWaveSystem> EnemyWaveSystem;

    void OnTriggerEnter(engine::Collider* other) override;
};
