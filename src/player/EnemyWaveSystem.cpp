/*
 * Runs the waves one after another, driven by unit deaths and by calls to StartNewWave. OnEnable
 * switches the wave enemies off and subscribes to deaths, then Start opens wave 0. Each death
 * shrinks the current wave's list; when it is empty, currentWave moves on and the cleared wave's
 * collider becomes a trigger. The next wave's enemies stay off until StartNewWave is called again.
 * Once no wave has enemies left, LevelComplete runs instead.
 */
#include "player/EnemyWaveSystem.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/physics/Collider.hpp"
#include "player/AreaColliderTrigger.hpp"
#include "player/EnemyActions.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(EnemyWaveSystem) {
    r.Field("MaxAttackers", &EnemyWaveSystem::MaxAttackers);
    r.Field("EnemyWaves", &EnemyWaveSystem::EnemyWaves);
    r.Field("currentWave", &EnemyWaveSystem::currentWave);
    r.Method("StartNewWave", &EnemyWaveSystem::StartNewWave);
    r.Method("UpdateAreaColliders", &EnemyWaveSystem::UpdateAreaColliders);
    r.Method("DisableAllEnemies", &EnemyWaveSystem::DisableAllEnemies);
}

namespace {

int Count(const std::vector<EnemyWave>& waves) { return static_cast<int>(waves.size()); }

}  // namespace

void EnemyWaveSystem::OnEnable() {
    // Once, when the system comes into the scene enabled.
    if (!enemiesDisabled_) {
        // The flag keeps a later re-enable from switching off the enemies of a wave under way.
        enemiesDisabled_ = true;
        DisableAllEnemies();
    }
    // Passing this as the owner lets OnDisable remove the listener, whose lambda holds a raw
    // pointer to this system.
    EnemyActions::OnUnitDestroy().AddListener([this](engine::GameObject* enemy) { onUnitDestroy(enemy); }, this);
}

void EnemyWaveSystem::OnDisable() { EnemyActions::OnUnitDestroy().RemoveListeners(this); }

void EnemyWaveSystem::Start() {
    currentWave = 0;
    UpdateAreaColliders();
    StartNewWave();
}

void EnemyWaveSystem::DisableAllEnemies() {
    for (EnemyWave& wave : EnemyWaves) {
        // Empty handles must go: the next line dereferences each entry, and waveComplete looks
        // only at whether the list is empty, so a blank entry would hold the wave open.
        std::erase_if(wave.EnemyList, [](const auto& e) { return !e; });
        for (auto& enemy : wave.EnemyList) enemy->SetActive(false);
    }
}

void EnemyWaveSystem::UpdateAreaColliders() {
    // Arms the wave before the current one and shows the area of the current one. With currentWave
    // at 1, EnemyWaves[0] gets the trigger and EnemyWaves[1] has its area object switched on. At 0
    // there is no earlier wave to arm.
    if (currentWave > 0 && currentWave <= Count(EnemyWaves)) {
        if (engine::Collider* area = EnemyWaves[currentWave - 1].AreaCollider.get()) {
            area->SetEnabled(true);
            area->isTrigger = true;
            area->gameObject()->AddComponent<AreaColliderTrigger>()->EnemyWaveSystem = this;
            PlayerReport::NoteAbout("wave trigger armed", area->gameObject(),
                                    {{"wave", EnemyWaves[currentWave - 1].WaveName}});
        }
    }
    if (currentWave >= 0 && currentWave < Count(EnemyWaves))
        if (engine::Collider* area = EnemyWaves[currentWave].AreaCollider.get()) area->gameObject()->SetActive(true);
}

// Does not advance currentWave; onUnitDestroy does that. A repeated call switches on the same
// wave's enemies.
void EnemyWaveSystem::StartNewWave() {
    if (currentWave < 0 || currentWave >= Count(EnemyWaves)) return;
    const EnemyWave& wave = EnemyWaves[currentWave];
    int enemies = 0;
    for (const auto& enemy : wave.EnemyList)
        if (enemy) {
            enemy->SetActive(true);
            ++enemies;
        }
    PlayerReport::Note("wave started", {{"wave", wave.WaveName}, {"index", currentWave}, {"enemies", enemies}});
}

// Looks at every wave, not just those up to currentWave. A wave without enemies counts as
// complete.
bool EnemyWaveSystem::allWavesCompleted() const {
    for (const EnemyWave& wave : EnemyWaves)
        if (!wave.waveComplete()) return false;
    return true;
}

void EnemyWaveSystem::onUnitDestroy(engine::GameObject* enemy) {
    // With no waves (or all cleared) a death changes nothing.
    if (currentWave < 0 || currentWave >= Count(EnemyWaves)) return;
    EnemyWave& wave = EnemyWaves[currentWave];
    wave.RemoveEnemyFromWave(enemy);
    if (!wave.waveComplete()) return;
    PlayerReport::Note("wave cleared", {{"wave", wave.WaveName}, {"index", currentWave}});
    // Raised after the note, so the note carries the cleared wave's index, and before
    // UpdateAreaColliders, which takes currentWave - 1 as the wave just cleared.
    ++currentWave;
    if (allWavesCompleted())
        StartCoroutine(LevelComplete());
    else
        UpdateAreaColliders();
}

engine::Routine EnemyWaveSystem::LevelComplete() {
    co_await engine::WaitForSeconds(0.1f);
    engine::Log::Error("allWavesCompleted");
    PlayerReport::Note("waves completed", {{"waves", Count(EnemyWaves)}});
}
