// The attack slots: three enemies engage, the rest queue at a distance and are promoted one a
// frame as slots free up; destroyed or deactivated enemies never hold a slot, and a scene load
// leaves no slot behind.
#include "OnFootTestSupport.hpp"
#include "engine/SceneManager.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyManager.hpp"
#include "player/EnemyManagerController.hpp"

#include <vector>

using namespace onfoot;

namespace {

class EnemyManagerTest : public OnFootTest {
protected:
    std::vector<engine::GameObject*> enemies;

    void SetUp() override {
        OnFootTest::SetUp();
        EnemyManager::Clear();
        SpawnPlayer();
        engine::Runtime::Get().CreateObject("EnemyManager")->AddComponent<EnemyManagerController>();
        // Enemies 3, 4, 5 and 6 m in front of the player.
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* e = SpawnAt("TestEnemy", {0, 0, 3.f + i}, 180);
            e->name = "Enemy" + std::to_string(i + 1);
            EnemyManager::enemyList.emplace_back(e);
            enemies.push_back(e);
        }
        Frames(1);
    }
    void TearDown() override {
        EnemyManager::Clear();
        OnFootTest::TearDown();
    }
    ENEMYTACTIC Tactic(int i) const { return enemies[i]->GetComponent<EnemyAI>()->enemyTactic; }
    static bool Attacking(engine::GameObject* e) {
        for (auto& a : EnemyManager::enemiesAttackingPlayer)
            if (a.get() == e) return true;
        return false;
    }
    static bool KeepsDistance(ENEMYTACTIC t) {
        return t == ENEMYTACTIC::KEEPCLOSEDISTANCE || t == ENEMYTACTIC::KEEPMEDIUMDISTANCE;
    }
    void AllAskForSlots() {
        for (auto* e : enemies) EnemyManager::SetEnemyTactics(e);
    }
};

}  // namespace

TEST_F(EnemyManagerTest, FourthEnemyTakesTheFarthestSlotAndIsPromotedWhenOneDies) {
    // The nearest three first: the fourth (farthest) then displaces the farthest attacker.
    for (int i : {0, 1, 2}) enemies[i]->GetComponent<EnemyAI>()->enemyTactic = ENEMYTACTIC::STANDSTILL;
    EnemyManager::SetEnemyTactics(enemies[0]);
    EnemyManager::SetEnemyTactics(enemies[1]);
    EnemyManager::SetEnemyTactics(enemies[2]);
    for (int i : {0, 1, 2}) EXPECT_EQ(Tactic(i), ENEMYTACTIC::ENGAGE);
    EnemyManager::SetEnemyTactics(enemies[3]);
    EXPECT_EQ(Tactic(3), ENEMYTACTIC::ENGAGE);
    EXPECT_TRUE(KeepsDistance(Tactic(2)));
    EXPECT_FALSE(Attacking(enemies[2]));
    ASSERT_EQ(EnemyManager::enemiesWaitingToAttackPlayer.size(), 1u);
    EXPECT_EQ(EnemyManager::AttackingCount(), 3);

    // No free slot: nothing is promoted.
    Frames(1);
    EXPECT_EQ(EnemyManager::WaitingCount(), 1);
    // An attacker leaves: the queued enemy takes its slot at the end of that very frame.
    EnemyManager::RemoveEnemyFromList(enemies[0]);
    Frames(1);
    EXPECT_TRUE(Attacking(enemies[2]));
    EXPECT_EQ(Tactic(2), ENEMYTACTIC::ENGAGE);
    EXPECT_EQ(EnemyManager::WaitingCount(), 0);
}

TEST_F(EnemyManagerTest, TwoFreeSlotsFillOneFramePerPromotion) {
    for (int i : {0, 1, 2}) EnemyManager::AddEnemyToWaitingList(enemies[i]);
    EnemyManager::AddEnemyToAttackingList(enemies[3]);
    // The nearest queued enemy first, the next one a frame later.
    Frames(1);
    EXPECT_TRUE(Attacking(enemies[0]));
    EXPECT_FALSE(Attacking(enemies[1]));
    Frames(1);
    EXPECT_TRUE(Attacking(enemies[1]));
    EXPECT_EQ(EnemyManager::AttackingCount(), 3);
    Frames(1);
    EXPECT_FALSE(Attacking(enemies[2]));
}

TEST_F(EnemyManagerTest, InactiveEnemyGetsNoSlotAndKeepsItsTactic) {
    enemies[0]->GetComponent<EnemyAI>()->enemyTactic = ENEMYTACTIC::KEEPFARDISTANCE;
    enemies[0]->SetActive(false);
    EnemyManager::SetEnemyTactics(enemies[0]);
    EXPECT_EQ(Tactic(0), ENEMYTACTIC::KEEPFARDISTANCE);
    EXPECT_EQ(EnemyManager::AttackingCount(), 0);
}

TEST_F(EnemyManagerTest, DestroyedAndInactiveAttackersHoldNoSlot) {
    AllAskForSlots();
    ASSERT_EQ(EnemyManager::AttackingCount(), 3);
    // One attacker goes with its level, another back into a pool.
    engine::GameObject* gone = EnemyManager::enemiesAttackingPlayer[0].get();
    engine::GameObject* pooled = EnemyManager::enemiesAttackingPlayer[1].get();
    engine::Destroy(gone);
    pooled->SetActive(false);
    Frames(1);
    // Counted after pruning: two slots were free, the queued enemy took one.
    EXPECT_EQ(EnemyManager::AttackingCount(), 2);
    EXPECT_EQ(EnemyManager::WaitingCount(), 0);
    for (auto& e : EnemyManager::enemiesAttackingPlayer) EXPECT_TRUE(e.IsAlive());
}

TEST_F(EnemyManagerTest, SceneLoadClearsSlotsAndQueue) {
    AllAskForSlots();
    ASSERT_EQ(EnemyManager::AttackingCount(), 3);
    ASSERT_TRUE(engine::SceneManager::LoadScene("Test"));
    Frames(1);
    EXPECT_TRUE(EnemyManager::enemiesAttackingPlayer.empty());
    EXPECT_TRUE(EnemyManager::enemiesWaitingToAttackPlayer.empty());
}

TEST_F(EnemyManagerTest, PlayerDeathStopsEveryEnemyAndEmptiesTheRegister) {
    for (auto* e : enemies) e->GetComponent<EnemyAI>()->enableAI = true;
    AllAskForSlots();
    Health()->SubstractHealth(100000, false);
    for (auto* e : enemies) EXPECT_FALSE(e->GetComponent<EnemyAI>()->enableAI);
    EXPECT_TRUE(EnemyManager::enemyList.empty());
    EXPECT_EQ(EnemyManager::enemiesAttackingPlayer.size(), 3u);
    EXPECT_EQ(EnemyManager::enemiesWaitingToAttackPlayer.size(), 1u);
}

TEST_F(EnemyManagerTest, AggressionTouchesOnlyTheFirstOtherActiveEnemy) {
    EnemyManager::getActiveEnemies();
    for (auto* e : enemies) e->GetComponent<EnemyAI>()->enemyTactic = ENEMYTACTIC::STANDSTILL;
    EnemyManager::setAgressive(enemies[2]);
    EXPECT_EQ(Tactic(2), ENEMYTACTIC::ENGAGE);
    EXPECT_EQ(Tactic(0), ENEMYTACTIC::KEEPMEDIUMDISTANCE);
    EXPECT_EQ(Tactic(1), ENEMYTACTIC::STANDSTILL);
    EXPECT_EQ(Tactic(3), ENEMYTACTIC::STANDSTILL);
    // Alone, only itself.
    EnemyManager::Clear();
    EnemyManager::enemyList.emplace_back(enemies[1]);
    EnemyManager::getActiveEnemies();
    EnemyManager::setAgressive(enemies[1]);
    EXPECT_EQ(Tactic(1), ENEMYTACTIC::ENGAGE);
    EXPECT_EQ(Tactic(0), ENEMYTACTIC::KEEPMEDIUMDISTANCE);
}
