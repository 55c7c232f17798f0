/*
 * Reflects a wave's fields by name and takes single enemies out of the wave.
 */
#include "player/EnemyWave.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"

#include <algorithm>

SKY_DEFINE_RECORD(EnemyWave) {
    r.Field("WaveName", &EnemyWave::WaveName);
    r.Field("AreaCollider", &EnemyWave::AreaCollider);
    r.Field("EnemyList", &EnemyWave::EnemyList);
}

// Erases the first match only; an enemy that is not in this wave changes nothing.
void EnemyWave::RemoveEnemyFromWave(const engine::GameObject* enemy) {
    auto it = std::find_if(EnemyList.begin(), EnemyList.end(), [&](const auto& e) { return e.get() == enemy; });
    if (it != EnemyList.end()) EnemyList.erase(it);
}
