// The player's death on the player template: from scripted damage to the scene restart
// 5 s of real time later, in the open-world level of assets/.
#include "PlayerAdvanceTestSupport.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "missions/LevelController.hpp"
#include "services/GameAnalyticsController.hpp"

#include <cstdint>
#include <limits>

using namespace modestest;

class PlayerDeathTest : public PlayerAdvanceTest {
protected:
    // The order matters. The base SetUp opens the preference store, the level values go in next,
    // and the caches are cleared before the game flow can read them. The managers come before the
    // player, who registers with them.
    void SetUp() override {
        PlayerAdvanceTest::SetUp();
        // A saved game past the opening levels: the scene starts in the open world.
        engine::PrefStore::Global().SetInt("CurrentLevel", 1);
        engine::PrefStore::Global().SetInt("LevelUnlocked", 2);
        PlayerPrefsHandler::ClearLevelCaches();
        BuildManagers(true);
        SpawnPlayer();
        // The game flow loads the open-world level as the scene starts.
        for (int i = 0; i < 30 && !LevelController::Instance(); ++i) Frames(1);
        // The level appears some frames after the start, so the loop above waits up to 30 frames
        // and this stops the test if it never came.
        ASSERT_NE(LevelController::Instance(), nullptr);
        ASSERT_TRUE(LevelController::Instance()->isGenericLevel);
    }
    static GameController* Flow() { return GameController::Instance(); }
    // Counts the report's events with this name, so a test can tell once from never and from
    // twice.
    static int Noted(const std::string& what) {
        int n = 0;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == what) ++n;
        return n;
    }
};

// From 100 points the first 60 leave 40 and nothing may happen; the second 60 kill. The third
// falls on a dead player and must not add another death.
TEST_F(PlayerDeathTest, ScriptedDamageKillsOnceSlowsTimeShowsThePanelAndRestartsAfterFiveRealSeconds) {
    Health()->SubstractHealth(60, false);
    Frames(1);
    EXPECT_FALSE(deathPanel->activeSelf());
    EXPECT_EQ(Count("combat.Death"), 0);

    // Taken just before the fatal blow and on the real clock, because game time slows down from
    // that moment.
    const double diedAt = engine::Time::realtimeSinceStartup();
    Health()->SubstractHealth(60, false);
    Health()->SubstractHealth(60, false);  // already dead: no second report
    EXPECT_TRUE(deathPanel->activeSelf());
    EXPECT_EQ(Count("combat.Death"), 1);
    EXPECT_EQ(Count("flying.Death"), 0);  // on foot: no final ragdoll
    EXPECT_EQ(Count("ragdoll.EnableDeathFinalRagdoll"), 0);
    EXPECT_EQ(TimeManager::Instance()->targetFrameRateAfterSlowMotion, PlayerAdvanceController::kDeathTimeScale);
    EXPECT_EQ(Noted("level failed"), 0);  // the open world is no level to fail

    // A slow-motion effect at that moment recovers only up to the cap.
    TimeManager::Instance()->DoSlowmotion(0.5f);
    bool capped = true;
    // Runs to 0.1 s before the restart is due, checking in every frame that it has not come early
    // and that the time scale stays under the cap.
    while (engine::Time::realtimeSinceStartup() - diedAt < PlayerAdvanceController::kRestartDelay - 0.1) {
        Frames(1);
        capped = capped && engine::Time::timeScale() <= PlayerAdvanceController::kDeathTimeScale + 1e-6f;
        ASSERT_FALSE(Flow()->isSceneLoadingCalled) << "restarted early";
    }
    EXPECT_TRUE(capped);
    EXPECT_NEAR(engine::Time::timeScale(), PlayerAdvanceController::kDeathTimeScale, 1e-4f);
    // Game time ran at a quarter, the restart counts real time.
    Frames(12);
    // The twelve frames add about 0.2 s of real time, which carries the clock from just short of
    // the delay to just past it.
    EXPECT_TRUE(Flow()->isSceneLoadingCalled);
    EXPECT_EQ(Noted("scene restart"), 1);
    EXPECT_EQ(Noted("player died"), 1);
}

// The numbers set by hand reappear in the report: current level 3 becomes ModeNo3, and task index
// 2 becomes both LevelNo2 and the failed level's number.
TEST_F(PlayerDeathTest, DeathWhileFlyingDetachesAndGoesLimpAndAMissionLevelReportsTheFail) {
    LevelController::Instance()->isGenericLevel = false;
    LevelController::Instance()->currentTaskIndex = 2;
    PlayerPrefsHandler::SetCurrentLevel(3);
    managers->AddComponent<GameAnalyticsController>();
    mode->EnableFlyingMode();
    engine::GameObject* carrier = engine::Runtime::Get().CreateObject("Carrier");
    // Gives the player a parent, so the detaching on death can be seen.
    player->transform()->SetParent(carrier->transform());

    Health()->SubstractHealth(Health()->MaxHp, true);
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_EQ(Count("flying.Death"), 1);
    EXPECT_EQ(Count("ragdoll.EnableDeathFinalRagdoll"), 1);
    // The loop below checks details only of events it finds and would pass on an empty report, so
    // the counts here and after it make sure there is exactly one of each.
    EXPECT_EQ(Noted("level failed"), 1);
    const auto report = engine::Report::Build();
    for (const auto& e : report["events"])
        if (e["what"] == "level failed") {
            EXPECT_EQ(e["detail"]["level"], 2);
        } else if (e["what"] == "progression sent") {
            EXPECT_EQ(e["detail"]["status"], "Fail");
            EXPECT_EQ(e["detail"]["names"], (std::vector<std::string>{"ModeNo3", "EnvironmentNo0", "LevelNo2"}));
        }
    EXPECT_EQ(Noted("progression sent"), 1);
}

TEST_F(PlayerDeathTest, DeathInAVehicleKillsFirstThenLeavesTheVehicleAMetreAboveThePoint) {
    struct Case {
        const char* name;
        int32_t maxHp;
    } cases[] = {{"usual health", 100}, {"largest health: twice it does not wrap", std::numeric_limits<int32_t>::max()}};
    // The cases share one player and one scene. Refilling the health, clearing the call log and
    // hiding the panel let the second death be judged on its own. The largest int32 value, doubled
    // in 32 bits, would wrap to -2 and so would not kill.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Health()->MaxHp = c.maxHp;
        Health()->Init();
        Calls().clear();
        deathPanel->SetActive(false);
        engine::GameObject* car = engine::Runtime::Get().CreateObject("Car");
        car->transform()->SetPosition({10, 0, 5});
        player->transform()->SetParent(car->transform());

        mode->PlayerDeathInCar({10, 0, 5});
        EXPECT_EQ(Health()->CurrentHp, 0);
        EXPECT_TRUE(deathPanel->activeSelf());
        EXPECT_EQ(Count("combat.Death"), 1);
        EXPECT_EQ(Count("ragdoll.EnableDeathFinalRagdoll"), 1);
        EXPECT_EQ(player->transform()->parent(), nullptr);
        const engine::Vector3 p = player->transform()->position();
        EXPECT_NEAR(p.x, 10, 1e-4f);
        // The point passed in has y = 0, so the metre added above it gives 1.
        EXPECT_NEAR(p.y, 1, 1e-4f);
        EXPECT_NEAR(p.z, 5, 1e-4f);
    }
}

TEST_F(PlayerDeathTest, RestartStillComesWithoutTheSceneTimerHost) {
    engine::Destroy(CoroutineExtensions::Instance());
    // Destruction takes effect with the next frame; only then does Instance() return null and the
    // death run without its timer host.
    Frames(1);
    ASSERT_EQ(CoroutineExtensions::Instance(), nullptr);
    Health()->SubstractHealth(1000, false);
    // At 60 frames a second this is 288 frames or 4.8 s, still short of the delay. The 18 frames
    // after it add 0.3 s and reach 5.1 s.
    Frames(static_cast<int>(4.8 * 60));
    EXPECT_FALSE(Flow()->isSceneLoadingCalled);
    Frames(18);
    EXPECT_TRUE(Flow()->isSceneLoadingCalled);
}
