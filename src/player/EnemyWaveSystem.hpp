#pragma once
// A fight as a sequence of enemy waves: every wave enemy is off at start, the first wave is
// switched on, and each later wave starts when the player walks through the trigger that the
// wave before it leaves once all its enemies are dead. While it is in the scene its
// MaxAttackers is the number of attack slots.
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "player/EnemyWave.hpp"

#include <vector>

class EnemyWaveSystem : public engine::Component {
    SKY_COMPONENT(EnemyWaveSystem, engine::Component)
public:
    int MaxAttackers = 3;
    std::vector<EnemyWave> EnemyWaves;
    // Equals the number of waves once all are cleared.
    int currentWave = 0;

    void StartNewWave();
    void UpdateAreaColliders();
    void DisableAllEnemies();
    bool allWavesCompleted() const;
    void onUnitDestroy(engine::GameObject* enemy);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Routine LevelComplete();
    bool enemiesDisabled_ = false;
};
