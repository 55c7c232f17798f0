#pragma once
// One wave of an enemy-wave fight: its area object and the enemies of it still alive.
#include "engine/Object.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

struct EnemyWave {
    SKY_RECORD(EnemyWave)
public:
    std::string WaveName = "Wave";
    // Switched on when the wave becomes current; the trigger of the next wave once it is cleared.
    engine::Ref<engine::Collider> AreaCollider;
    std::vector<engine::Ref<engine::GameObject>> EnemyList;

    bool waveComplete() const { return EnemyList.empty(); }
    void RemoveEnemyFromWave(const engine::GameObject* enemy);
};
