#pragma once
// The scene's keeper of the attack slots: after each frame's updates it promotes one queued
// enemy (the nearest to the player) into a free slot; it also holds how many characters
// nearby may join a fight.
#include "core/base/Singleton.hpp"

#include <cstdint>

class EnemyManagerController : public Singleton<EnemyManagerController> {
    SKY_COMPONENT(EnemyManagerController, Singleton<EnemyManagerController>)
public:
    uint32_t layerMaskToAlertNearbyEnemies = 0;
    int totalMaxEnemiesInArea = 4;

    void Awake() override;
    void LateUpdate() override;
};
