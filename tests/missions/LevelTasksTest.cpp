// A level's tasks on small hand-built levels with a real preference file: kills and sub-tasks
// counted against their targets (exactly), the kill hook on an enemy's health, the move to the
// next task, and the level's end (saved counters, the mission-passed text and its reward paid
// when the text hides).
#include "core/CoreTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Text.hpp"
#include "missions/AddCoinsOnObjectDisable.hpp"
#include "missions/EnemyKilledCallBack_LC.hpp"
#include "missions/LevelController.hpp"
#include "missions/TasksToComplete.hpp"
#include "player/HealthSystem.hpp"

#include <vector>

namespace {

using engine::GameObject;

class LevelTasksTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Report::Clear();
        GameObject* player = GameObject::Create("Player");
        playerHealth = player->AddComponent<HealthSystem>();
        playerHealth->MaxHp = playerHealth->CurrentHp = 100;
        player->AddComponent<PlayerCharacterScriptsContainer>()->healthSystem = playerHealth;
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<Data_Container>();
        ui = managers->AddComponent<UIObjectsContainer>();
        passed = GameObject::Create("MissionPassedText");
        ui->missionPassedTextWithReward = passed->AddComponent<engine::Text>();
        pay = passed->AddComponent<AddCoinsOnObjectDisable>();
        passed->SetActive(false);
    }

    struct Targets {
        int kills = 0, subTasks = 0;
    };
    // A level whose tasks complete at once (no fade to wait for), one per entry.
    LevelController* MakeLevel(const std::vector<Targets>& tasks) {
        GameObject* root = GameObject::Create("Level");
        root->SetActive(false);
        level = root->AddComponent<LevelController>();
        for (size_t i = 0; i < tasks.size(); ++i) {
            GameObject* t = GameObject::Create("Task" + std::to_string(i));
            t->transform()->SetParent(root->transform());
            auto* task = t->AddComponent<TasksToComplete>();
            task->enemiesToKill = tasks[i].kills;
            task->subTaskToComplete = tasks[i].subTasks;
            task->waitTimeToCallTaskComplete = 0.f;
            task->doFadeInOutAuto_OnTaskCompletion = false;
            level->tasksToComplete.emplace_back(task);
        }
        root->SetActive(true);
        Frames(1);
        return level;
    }
    // A stand-in enemy: a health with the kill hook on it.
    HealthSystem* MakeEnemy() {
        GameObject* e = GameObject::Create("Enemy");
        auto* health = e->AddComponent<HealthSystem>();
        e->SetActive(false);
        e->AddComponent<EnemyKilledCallBack_LC>()->healthSystem = health;
        e->SetActive(true);
        return health;
    }
    TasksToComplete* Task(size_t i) const { return level->tasksToComplete[i].get(); }
    static void SetLevels(int current, int unlocked) {
        PlayerPrefsHandler::SetCurrentLevel(current);
        PlayerPrefsHandler::SetLevelUnlocked(unlocked);
    }

    HealthSystem* playerHealth = nullptr;
    Data_Container* wallet = nullptr;
    UIObjectsContainer* ui = nullptr;
    GameObject* passed = nullptr;
    AddCoinsOnObjectDisable* pay = nullptr;
    LevelController* level = nullptr;
};

TEST_F(LevelTasksTest, OnlyTheTaskRunningShowsAndCountsComeExactly) {
    MakeLevel({{2, 0}, {0, 1}});
    EXPECT_TRUE(Task(0)->gameObject()->activeSelf());
    EXPECT_FALSE(Task(1)->gameObject()->activeSelf());

    level->EnemyKilled();
    EXPECT_FALSE(Task(0)->isTaskCompleted);
    EXPECT_EQ(level->currentTaskIndex, 0);
    level->EnemyKilled();  // the second kill completes the first task and starts the next
    EXPECT_TRUE(Task(0)->isTaskCompleted);
    EXPECT_FALSE(Task(0)->gameObject()->activeSelf());
    EXPECT_TRUE(Task(1)->gameObject()->activeSelf());
    EXPECT_EQ(level->currentTaskIndex, 1);
    // A kill now counts for the running task only, and its sub-task target stays unmet.
    level->EnemyKilled();
    EXPECT_EQ(Task(0)->enemiesKilled, 2);
    EXPECT_EQ(Task(1)->enemiesKilled, 1);
    level->SubTaskCompleted();
    EXPECT_FALSE(Task(1)->isTaskCompleted) << "a kill past its target of 0 keeps the task open";
    EXPECT_EQ(level->currentTaskIndex, 1);
}

TEST_F(LevelTasksTest, TheLastTaskRaisesTheSavedLevelsAndPaysTheRewardWhenTheTextHides) {
    struct Case {
        int current, unlocked, wantCurrent, wantUnlocked;
    };
    const Case cases[] = {
        {0, 1, 1, 2},  // the opening level of a fresh store: the city comes next
        {3, 4, 4, 5},  // the newest level
        {1, 5, 2, 5},  // an older level replayed: only the current one moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.current) + " of " + std::to_string(c.unlocked));
        SetLevels(c.current, c.unlocked);
        wallet->SetCoins(1000);
        MakeLevel({{1, 0}});
        level->EnemyKilled();
        EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), c.wantCurrent);
        EXPECT_EQ(PlayerPrefsHandler::LevelUnlocked(), c.wantUnlocked);
        EXPECT_EQ(level->currentTaskIndex, 1);
        EXPECT_TRUE(passed->activeSelf());
        EXPECT_EQ(ui->missionPassedTextWithReward->text, "MISSION PASSED!\n+$ 25000");
        EXPECT_EQ(wallet->Coins(), 1000) << "paid only when the text hides";
        passed->SetActive(false);
        EXPECT_EQ(wallet->Coins(), 26000);
        // Nothing runs again for a finished level.
        level->EnemyKilled();
        level->CheckOnTaskCompletion();
        EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), c.wantCurrent);
        engine::Destroy(level->gameObject());
        Frames(1);
    }
}

TEST_F(LevelTasksTest, TheKillHookCountsEveryDeathOnceWhileEnabled) {
    MakeLevel({{2, 0}});
    HealthSystem* a = MakeEnemy();
    HealthSystem* b = MakeEnemy();
    a->SubstractHealth(a->MaxHp, false);  // not by the player: counts all the same
    a->SubstractHealth(a->MaxHp, true);   // dead already: no second death
    EXPECT_EQ(Task(0)->enemiesKilled, 1);
    b->gameObject()->SetActive(false);     // a hook switched off hears nothing
    b->SubstractHealth(b->MaxHp, true);
    EXPECT_EQ(Task(0)->enemiesKilled, 1);
    HealthSystem* c = MakeEnemy();
    c->SubstractHealth(c->MaxHp, true);
    EXPECT_TRUE(Task(0)->isTaskCompleted);
}

TEST_F(LevelTasksTest, ADeadPlayerCompletesNothing) {
    SetLevels(0, 1);
    MakeLevel({{1, 0}});
    playerHealth->SubstractHealth(100, false);
    level->EnemyKilled();
    EXPECT_FALSE(Task(0)->isTaskCompleted);
    EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), 0);
    EXPECT_FALSE(passed->activeSelf());
}

// The same text shows "CHECK POINT!" and "RESPAWNING!" later: hiding it again pays nothing.
TEST_F(LevelTasksTest, TheRewardOnHideIsCutTowardZeroAndPaidOnce) {
    wallet->SetCoins(10);
    pay->coinsToAdd = 150.9f;
    for (int want : {160, 160, 160}) {
        passed->SetActive(true);
        passed->SetActive(false);
        EXPECT_EQ(wallet->Coins(), want);
    }
    EXPECT_EQ(pay->coinsToAdd, 0.f);
    pay->coinsToAdd = 25000.f;
    passed->SetActive(true);
    passed->SetActive(false);
    EXPECT_EQ(wallet->Coins(), 25160);
}

}  // namespace
