/*
 * Decides which enemies fight the player now and which hold back, using four static lists.
 * SetEnemyTactics and ResetEnemyTactics first rebuild activeEnemies from enemyList, then move
 * enemies between the attacking and waiting lists. Each move into one of those two lists also
 * writes a tactic into the enemy's EnemyAI, which supplies the distances used for choosing as
 * well. The code here only reads or shrinks enemyList, so an enemy must already be registered
 * there before it can be given a slot through SetEnemyTactics.
 */
#include "player/EnemyManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyWaveSystem.hpp"
#include "player/PlayerReport.hpp"

#include <algorithm>

EnemyManager::EnemyList EnemyManager::enemyList;
EnemyManager::EnemyList EnemyManager::activeEnemies;
EnemyManager::EnemyList EnemyManager::enemiesAttackingPlayer;
EnemyManager::EnemyList EnemyManager::enemiesWaitingToAttackPlayer;

namespace {

using List = EnemyManager::EnemyList;

bool Contains(const List& list, const engine::GameObject* enemy) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == enemy; });
}

// Erases every match, duplicates included, and does nothing when the enemy is absent, so callers
// need no check first.
void Remove(List& list, const engine::GameObject* enemy) {
    std::erase_if(list, [&](const auto& e) { return e.get() == enemy; });
}

// The alive test must come first: it stops the && before a handle to a destroyed object is
// dereferenced.
bool Live(const engine::Ref<engine::GameObject>& e) { return e.IsAlive() && e->activeInHierarchy(); }

// Destroyed and inactive enemies hold no slot and no queue place.
void Prune(List& list) {
    std::erase_if(list, [](const auto& e) { return !Live(e); });
}

EnemyAI* Brain(engine::GameObject* enemy) { return enemy ? enemy->GetComponent<EnemyAI>() : nullptr; }

void SetTactic(engine::GameObject* enemy, ENEMYTACTIC tactic) {
    if (EnemyAI* ai = Brain(enemy)) ai->enemyTactic = tactic;
}

// An enemy without an EnemyAI reports 0, the same as one standing on the player.
float DistanceToPlayer(engine::GameObject* enemy) {
    EnemyAI* ai = Brain(enemy);
    return ai ? ai->distanceFromPlayer() : 0.f;
}

// One scan serves both searches. With distances 4, 2, 2 the nearest is the second entry and the
// farthest is the first. The result is null when the list holds nothing but empty handles and the
// excluded enemy.
engine::GameObject* Pick(const List& list, const engine::GameObject* excluded, bool nearest) {
    engine::GameObject* best = nullptr;
    float bestDistance = 0;
    for (const auto& e : list) {
        engine::GameObject* go = e.get();
        if (!go || go == excluded) continue;
        const float d = DistanceToPlayer(go);
        // On equal distances the first one found stays.
        if (!best || (nearest ? d < bestDistance : d > bestDistance)) {
            best = go;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

void EnemyManager::WatchSceneLoads() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    // enemyList is left alone here, so enemies registered before this event fires stay known. The
    // static flag above keeps repeated calls from adding a second listener.
    engine::SceneManager::sceneLoaded().AddListener([](engine::Scene, engine::LoadSceneMode) {
        enemiesAttackingPlayer.clear();
        enemiesWaitingToAttackPlayer.clear();
        activeEnemies.clear();
    });
}

void EnemyManager::Clear() {
    enemyList.clear();
    activeEnemies.clear();
    enemiesAttackingPlayer.clear();
    enemiesWaitingToAttackPlayer.clear();
}

// Rebuilds the list in enemyList order and drops duplicates. It is a snapshot: an enemy switched
// off afterwards stays in it until the next call.
void EnemyManager::getActiveEnemies() {
    activeEnemies.clear();
    for (const auto& e : enemyList)
        if (Live(e) && !Contains(activeEnemies, e.get())) activeEnemies.push_back(e);
}

// Counting changes the list, so iterators into it do not survive this call.
int EnemyManager::AttackingCount() {
    Prune(enemiesAttackingPlayer);
    return static_cast<int>(enemiesAttackingPlayer.size());
}

int EnemyManager::WaitingCount() {
    Prune(enemiesWaitingToAttackPlayer);
    return static_cast<int>(enemiesWaitingToAttackPlayer.size());
}

// Looked up on each call, so a changed MaxAttackers counts from the next check on. A scene without
// a wave system gets 3 slots.
int EnemyManager::MaxEnemyAttacking() {
    if (const EnemyWaveSystem* waves = engine::FindObjectOfType<EnemyWaveSystem>()) return waves->MaxAttackers;
    return 3;
}

// Checks neither the slot limit nor the waiting list; callers do both. An enemy already attacking
// is not added twice but still gets ENGAGE again, and the result is true only for a new entry.
bool EnemyManager::AddEnemyToAttackingList(engine::GameObject* enemy) {
    if (!enemy) return false;
    const bool added = !Contains(enemiesAttackingPlayer, enemy);
    if (added) enemiesAttackingPlayer.emplace_back(enemy);
    SetTactic(enemy, ENEMYTACTIC::ENGAGE);
    if (added)
        PlayerReport::NoteAbout("enemy engaged", enemy,
                                {{"tactic", "ENGAGE"}, {"attackers", static_cast<int>(enemiesAttackingPlayer.size())}});
    return added;
}

// Leaves the enemy's tactic as it was, so a caller that demotes an attacker must give it a new
// one, as AddEnemyToWaitingList does.
bool EnemyManager::RemoveEnemyFromAttackingList(engine::GameObject* enemy) {
    const bool present = Contains(enemiesAttackingPlayer, enemy);
    if (present) Remove(enemiesAttackingPlayer, enemy);
    return present;
}

void EnemyManager::AddEnemyToWaitingList(engine::GameObject* enemy) {
    if (!enemy) return;
    if (!Contains(enemiesWaitingToAttackPlayer, enemy)) enemiesWaitingToAttackPlayer.emplace_back(enemy);
    // Odd draws keep a medium distance and even ones a close distance: 7 gives KEEPMEDIUMDISTANCE,
    // 4 gives KEEPCLOSEDISTANCE. An enemy already queued draws again.
    const ENEMYTACTIC tactic = engine::Random::Range(0, 10) % 2 == 1 ? ENEMYTACTIC::KEEPMEDIUMDISTANCE
                                                                      : ENEMYTACTIC::KEEPCLOSEDISTANCE;
    SetTactic(enemy, tactic);
    PlayerReport::NoteAbout("enemy queued", enemy,
                            {{"tactic", engine::EnumToString(tactic)},
                             {"waiting", static_cast<int>(enemiesWaitingToAttackPlayer.size())}});
}

bool EnemyManager::MoveEnemyFromWaitingListToAttackList() {
    // The count also prunes the queue, so the nearest enemy is chosen among live ones only.
    if (WaitingCount() == 0) return false;
    engine::GameObject* next = NearestEnemy(enemiesWaitingToAttackPlayer);
    if (!next) return false;
    const bool added = AddEnemyToAttackingList(next);
    Remove(enemiesWaitingToAttackPlayer, next);
    return added;
}

// Gives the enemy a slot even when all are taken, by sending the farthest other attacker to the
// queue. With a maximum of 3, attackers at distances 2, 6 and 4 and a newcomer, the one at 6 is
// queued and the count stays 3.
void EnemyManager::SetEnemyTactics(engine::GameObject* enemy) {
    getActiveEnemies();
    if (activeEnemies.empty()) return;
    // Taken for its pruning too: the farthest search below must not pick a destroyed attacker.
    const int n = AttackingCount();
    if (!enemy || !Contains(activeEnemies, enemy)) return;
    if (n < MaxEnemyAttacking()) {
        AddEnemyToAttackingList(enemy);
        return;
    }
    if (engine::GameObject* farthest = FarthestEnemy(enemiesAttackingPlayer, enemy)) {
        RemoveEnemyFromAttackingList(farthest);
        AddEnemyToWaitingList(farthest);
    }
    AddEnemyToAttackingList(enemy);
}

void EnemyManager::ResetEnemyTactics(engine::GameObject* enemy) {
    getActiveEnemies();
    if (activeEnemies.empty()) return;
    const int n = AttackingCount();
    if (enemy && Contains(activeEnemies, enemy)) {
        // With nobody queued there is no one to hand the slot to, so the enemy attacks.
        if (WaitingCount() == 0) {
            AddEnemyToAttackingList(enemy);
            return;
        }
        if (n >= MaxEnemyAttacking()) {
            RemoveEnemyFromAttackingList(enemy);
            MoveEnemyFromWaitingListToAttackList();
        }
        // Queued only after the promotion. Put in the queue earlier, it could be the nearest one
        // there and win back the slot it has just given up.
        AddEnemyToWaitingList(enemy);
        return;
    }
    // An enemy that is no longer active loses both its slot and its queue place.
    Remove(enemiesWaitingToAttackPlayer, enemy);
    Remove(enemiesAttackingPlayer, enemy);
}

void EnemyManager::setAgressive(engine::GameObject* enemy) {
    SetTactic(enemy, ENEMYTACTIC::ENGAGE);
    for (const auto& e : activeEnemies)
        if (e.get() && e.get() != enemy) {
            SetTactic(e.get(), ENEMYTACTIC::KEEPMEDIUMDISTANCE);
            break;
        }
}

// Erases from all four lists, so it must not be called from inside a loop over one of them.
void EnemyManager::RemoveEnemyFromList(engine::GameObject* enemy) {
    Remove(enemyList, enemy);
    Remove(activeEnemies, enemy);
    Remove(enemiesAttackingPlayer, enemy);
    Remove(enemiesWaitingToAttackPlayer, enemy);
}

void EnemyManager::DisableAllEnemyAIs() {
    getActiveEnemies();
    for (const auto& e : activeEnemies)
        if (EnemyAI* ai = Brain(e.get())) ai->enableAI = false;
}

void EnemyManager::PlayerHasDied() {
    // Must run before enemyList is cleared: it rebuilds activeEnemies from that list, and an empty
    // one would leave every AI running.
    DisableAllEnemyAIs();
    enemyList.clear();
}

void EnemyManager::ForceEnemyTactic(ENEMYTACTIC tactic) {
    getActiveEnemies();
    for (const auto& e : activeEnemies) SetTactic(e.get(), tactic);
}

engine::GameObject* EnemyManager::NearestEnemy(const EnemyList& list, const engine::GameObject* excluded) {
    return Pick(list, excluded, true);
}

engine::GameObject* EnemyManager::FarthestEnemy(const EnemyList& list, const engine::GameObject* excluded) {
    return Pick(list, excluded, false);
}

// Fisher-Yates shuffle from the back. With three entries, n = 3 swaps index 2 with one of 0 to 2,
// then n = 2 swaps index 1 with 0 or 1. The draw must stay below n, or list[k] would run past the
// end. Lists of zero or one entry are untouched.
void EnemyManager::Shuffle(EnemyList& list) {
    for (size_t n = list.size(); n >= 2; --n) {
        const size_t k = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(n)));
        std::swap(list[k], list[n - 1]);
    }
}
