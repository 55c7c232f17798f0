/*
 * Tops up the attack slots from the queue, at most one enemy per frame, and subscribes the
 * scene-load clearing on waking.
 */
#include "player/EnemyManagerController.hpp"

#include "engine/GameObject.hpp"
#include "player/EnemyManager.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(EnemyManagerController) {
    Singleton<EnemyManagerController>::ReflectSingleton(r);
    r.Field("layerMaskToAlertNearbyEnemies", &EnemyManagerController::layerMaskToAlertNearbyEnemies);
    r.Field("totalMaxEnemiesInArea", &EnemyManagerController::totalMaxEnemiesInArea);
}

void EnemyManagerController::Awake() {
    Singleton<EnemyManagerController>::Awake();
    EnemyManager::WatchSceneLoads();
}

void EnemyManagerController::LateUpdate() {
    if (EnemyManager::WaitingCount() == 0) return;
    if (EnemyManager::AttackingCount() >= EnemyManager::MaxEnemyAttacking()) return;
    // Fetched only for the note, and before the move takes it out of the queue. WaitingCount has
    // already pruned the list, and the move picks by the same rule, so both mean the same enemy.
    engine::GameObject* next = EnemyManager::NearestEnemy(EnemyManager::enemiesWaitingToAttackPlayer);
    if (EnemyManager::MoveEnemyFromWaitingListToAttackList())
        PlayerReport::NoteAbout("enemy promoted", next, {{"attackers", EnemyManager::AttackingCount()}});
}
