#pragma once
// Who may press the attack on the player: a few enemies hold attack slots (tactic ENGAGE), the
// rest queue and keep their distance. State shared by the whole game; main thread only.
//
// The lists hold weak handles: an enemy destroyed with its level, or deactivated into a pool,
// drops out of every count (each count prunes first), and a scene load clears the slot and
// queue lists so nothing of the last level holds a slot in the next.
#include "engine/Object.hpp"
#include "player/EnemyTactic.hpp"

#include <vector>

namespace engine {
class GameObject;
}

class EnemyManager {
public:
    using EnemyList = std::vector<engine::Ref<engine::GameObject>>;

    static EnemyList enemyList;
    static EnemyList activeEnemies;
    static EnemyList enemiesAttackingPlayer;
    static EnemyList enemiesWaitingToAttackPlayer;

    static void getActiveEnemies();
    static void SetEnemyTactics(engine::GameObject* enemy);
    static void ResetEnemyTactics(engine::GameObject* enemy);
    static void setAgressive(engine::GameObject* enemy);
    static bool AddEnemyToAttackingList(engine::GameObject* enemy);
    static bool RemoveEnemyFromAttackingList(engine::GameObject* enemy);
    static void AddEnemyToWaitingList(engine::GameObject* enemy);
    static bool MoveEnemyFromWaitingListToAttackList();
    static int MaxEnemyAttacking();
    static void RemoveEnemyFromList(engine::GameObject* enemy);
    static void DisableAllEnemyAIs();
    static void PlayerHasDied();
    static void ForceEnemyTactic(ENEMYTACTIC tactic);
    static engine::GameObject* NearestEnemy(const EnemyList& list, const engine::GameObject* excluded = nullptr);
    static engine::GameObject* FarthestEnemy(const EnemyList& list, const engine::GameObject* excluded = nullptr);
    static void Shuffle(EnemyList& list);

    // Attackers and queued enemies that still exist and are active (the lists pruned first).
    static int AttackingCount();
    static int WaitingCount();
    // Empties all four lists (a new run, or a test).
    static void Clear();
    // Subscribes the scene-load clearing once.
    static void WatchSceneLoads();
};
