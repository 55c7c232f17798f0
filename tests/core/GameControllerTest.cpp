// The level flow of the gameplay scene, headless, through the real scene and level templates.
#include "GameFlowTestSupport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/flow/SceneLoader.hpp"
#include "engine/ui/Canvas.hpp"
#include "missions/QuorvexCanvas.hpp"
#include "missions/QuorvexSystem.hpp"
#include "missions/RateUsPannelHandler.hpp"
#include "missions/TasksToComplete.hpp"

#include <limits>

using Levels = std::vector<std::string>;

class GameControllerTest : public GameFlowTest {
protected:
    // From the open world into stunt level 1, as its start button does.
    void EnterStuntLevelOne() {
        engine::PrefStore::Global().SetInt("CurrentStuntLevel", 1);
        PlayerPrefsHandler::ClearLevelCaches();
        Flow()->StartStuntLevel();
        TapThroughLoading();
        ASSERT_TRUE(RunUntil([] { return LevelsInScene() == Levels{"StuntLevel1"}; }, 60 * 5));
        Frames(2);
    }
    // From the open world into the current mission, as the phone's hang-up does.
    void EnterMission(const std::string& level) {
        Flow()->DisconnectCall();
        TapThroughLoading();
        ASSERT_TRUE(RunUntil([&] { return LevelsInScene() == Levels{level}; }, 60 * 5));
    }
};

TEST_F(GameControllerTest, StartUpPicksTheLevelFromTheSavedProgress) {
    struct Case {
        const char* what;
        int current, unlocked;  // -1: not saved (fresh install)
        const char* level;
        int currentAfter;
        bool callArmed;
    };
    const Case cases[] = {
        {"fresh install", -1, -1, "Level0", 0, false},
        {"the open world from level 1", 1, 2, "GenericLevel", 1, true},
        {"current level clamped below the unlocked count", 5, 3, "GenericLevel", 2, true},
        {"clamped into the opening story", 3, 1, "Level0", 0, false},
        {"every mission done", 5, 6, "GenericLevel", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        if (c.current >= 0) SeedLevels(c.current, c.unlocked);
        StartGamePlay();
        EXPECT_EQ(LevelsInScene(), Levels{c.level});
        EXPECT_EQ(Flow()->LoadedLevelName(), c.level);
        EXPECT_EQ(engine::Report::Game()["loadedLevel"], c.level);
        EXPECT_EQ(CallState() == "waiting", c.callArmed);
        EXPECT_EQ(Flow()->IsInvoking("CheckForRateUs"), c.callArmed);
        // The clamp is saved, not only cached.
        RestartStore();
        EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), c.currentAfter);
        EXPECT_EQ(engine::Log::ErrorCount(), 0);
    }
}

TEST_F(GameControllerTest, ANegativeSavedLevelStartsTheFirstMissionInsteadOfNothing) {
    // A damaged or foreign store: the level is an index, and -3 indexes nothing.
    SeedLevels(-3, 2);
    StartGamePlay();
    EXPECT_EQ(LevelsInScene(), Levels{"Level0"});
    RestartStore();
    EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), 0);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    EXPECT_EQ(engine::Log::WarningCount(), 1) << "said once";
}

TEST_F(GameControllerTest, ADamagedUnlockedCountKeepsTheLevelThePlayerIsOn) {
    // No count of unlocked levels is below 1; INT_MIN - 1 once wrapped round to "every level".
    struct Case {
        int current, unlocked;
        const char* level;
    } cases[] = {{2, std::numeric_limits<int>::min(), "GenericLevel"}, {0, 0, "Level0"}, {3, -7, "GenericLevel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        NextCase();
        engine::Log::ResetCounts();
        SeedLevels(c.current, c.unlocked);
        StartGamePlay();
        EXPECT_EQ(LevelsInScene(), Levels{c.level});
        EXPECT_EQ(engine::Log::WarningCount(), 1) << "said once";
        RestartStore();
        EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), c.current);
        EXPECT_EQ(PlayerPrefsHandler::LevelUnlocked(), c.current + 1) << "saved mended";
        EXPECT_EQ(engine::Log::ErrorCount(), 0);
    }
}

TEST_F(GameControllerTest, RateUsShowsThirtySecondsInUnlessAlreadyRated) {
    for (bool rated : {false, true}) {
        SCOPED_TRACE(rated ? "rated" : "not rated");
        NextCase();
        SeedLevels(1, 2);
        RateUsPannelHandler::SetIsUserRated(rated);
        StartGamePlay();
        UIObjectsContainer::Instance()->rateUsPanel->SetActive(false);
        RunGameSeconds(29.f);
        EXPECT_FALSE(Shown("RateUsPanel"));
        RunGameSeconds(1.5f);
        EXPECT_EQ(Shown("RateUsPanel"), !rated);
    }
}

TEST_F(GameControllerTest, TheCallTakesThePlayerIntoTheMissionAndCancelBringsHimBack) {
    SeedLevels(1, 2);
    StartGamePlay();
    ASSERT_TRUE(RunUntil([] { return CallState() == "ringing"; }, 60 * 100));
    ASSERT_TRUE(Tap("AcceptCallButton"));
    EXPECT_EQ(CallState(), "accepted");
    EXPECT_TRUE(Shown("CallInProcessPanel"));
    EXPECT_FALSE(Shown("IncomingCallPanel"));
    ASSERT_TRUE(Tap("HangUpCallButton"));
    EXPECT_EQ(CallState(), "ended");

    // Black, then the loading panel stops game time until the tap.
    ASSERT_TRUE(RunUntil([] { return FadeInOutController::IsLoadingPanelShown(); }, 120));
    EXPECT_TRUE(GameStateController::Instance()->IsTimeScalePaused);
    Frames(1);
    const float stoppedAt = engine::Time::time();
    RunRealSeconds(5.f);
    EXPECT_FLOAT_EQ(engine::Time::time(), stoppedAt);
    TapThroughLoading();
    ASSERT_TRUE(RunUntil([] { return LevelsInScene() == Levels{"Level1"}; }, 60 * 5));
    Frames(2);
    EXPECT_FALSE(Timer()->canReceiveCall);
    EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), 1);

    // Cancel; a second press inside ten seconds of game time is ignored.
    RunGameSeconds(2.f);
    Flow()->CancelMission();
    const float cancelledAt = Flow()->lastTimeCancelMission;
    TapThroughLoading();
    ASSERT_TRUE(RunUntil([] { return LevelsInScene() == Levels{"GenericLevel"}; }, 60 * 5));
    EXPECT_EQ(Flow()->LoadedLevelName(), "GenericLevel");
    EXPECT_TRUE(Timer()->canReceiveCall);
    EXPECT_GE(Timer()->timeDelayToStartCall, 60.f);
    EXPECT_LE(Timer()->timeDelayToStartCall, 120.f);
    EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), 1);  // cancelling saves nothing

    ASSERT_LT(engine::Time::time() - cancelledAt, GameController::kCancelLockOut);
    Flow()->CancelMission();
    RunRealSeconds(3.f);
    EXPECT_EQ(Flow()->lastTimeCancelMission, cancelledAt);
    EXPECT_EQ(Noted("mission cancel ignored"), 1);
    EXPECT_FALSE(FadeInOutController::IsLoadingPanelShown());
    EXPECT_EQ(LevelsInScene(), Levels{"GenericLevel"});

    RunGameSeconds(GameController::kCancelLockOut);
    Flow()->CancelMission();
    EXPECT_GT(Flow()->lastTimeCancelMission, cancelledAt);
    EXPECT_EQ(Noted("mission cancel"), 2);
}

TEST_F(GameControllerTest, PassingALevelLoadsWhatComesNext) {
    struct Case {
        const char* what;
        int storyLevels;  // cutSceneLevelsToAutoStart
        int currentAfterPass;
        const char* next;
        bool callArmed;
    };
    const Case cases[] = {
        {"the last opening story level: the open world", 1, 1, "GenericLevel", true},
        {"another opening story level follows", 2, 1, "Level1", false},
        {"a mission of the open world", 1, 3, "GenericLevel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        StartGamePlay();
        ASSERT_EQ(LevelsInScene(), Levels{"Level0"});
        GameStateController::Instance()->cutSceneLevelsToAutoStart = c.storyLevels;
        // The level controller advances and saves the counters before it reports the pass.
        PlayerPrefsHandler::SetCurrentLevel(c.currentAfterPass);
        PlayerPrefsHandler::SetLevelUnlocked(c.currentAfterPass + 1);
        Flow()->CurrentLevelCompleted();
        Frames(5);
        EXPECT_EQ(LevelsInScene(), Levels{"Level0"});  // kept until the loading panel hides it
        TapThroughLoading();
        ASSERT_TRUE(RunUntil([&] { return LevelsInScene() == Levels{c.next}; }, 60 * 5));
        EXPECT_EQ(CallState() == "waiting", c.callArmed);
        EXPECT_EQ(Flow()->IsInvoking("CheckForRateUs"), c.callArmed);
        if (c.callArmed) {
            EXPECT_GE(Timer()->timeDelayToStartCall, 60.f);
            EXPECT_LE(Timer()->timeDelayToStartCall, 120.f);
        }
    }
}

TEST_F(GameControllerTest, AcceptingACallPlaysTheVoiceLineOfTheUnlockedMission) {
    for (int unlocked : {3, 4, 5, 6}) {
        SCOPED_TRACE("unlocked " + std::to_string(unlocked));
        NextCase();
        SeedLevels(1, unlocked);
        StartGamePlay();
        Flow()->CallIsAccepted_StartLevel();
        const auto& lines = GameObjectsContainer::Instance()->levelsVocalSoundList;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i)
            EXPECT_EQ(lines[i]->activeSelf(), i == unlocked - 4) << "line " << i;
    }
}

TEST_F(GameControllerTest, WithEveryMissionDoneTheOpenWorldStays) {
    SeedLevels(5, 6);
    StartGamePlay();
    ASSERT_EQ(LevelsInScene(), Levels{"GenericLevel"});
    engine::GameObject* openWorld = LevelController::Instance()->gameObject();

    // Hanging up fades and ends the call pose, and loads nothing.
    Flow()->DisconnectCall();
    TapThroughLoading();
    RunGameSeconds(3.f);
    EXPECT_EQ(LevelController::Instance()->gameObject(), openWorld);

    // So does a cancel from the open world; the call timer stays off.
    Flow()->lastTimeCancelMission = -100.f;
    Flow()->CancelMission();
    TapThroughLoading();
    RunGameSeconds(3.f);
    EXPECT_EQ(LevelController::Instance()->gameObject(), openWorld);
    EXPECT_FALSE(Timer()->canReceiveCall);
    EXPECT_EQ(Noted("level requested"), 1);
}

TEST_F(GameControllerTest, RepeatedRequestsNeverLoadTwoLevels) {
    SeedLevels(1, 2);
    StartGamePlay();
    engine::PrefStore::Global().SetInt("CurrentStuntLevel", 1);
    PlayerPrefsHandler::ClearLevelCaches();

    // A double press of the stunt button.
    Flow()->StartStuntLevel();
    Flow()->StartStuntLevel();
    EXPECT_EQ(Noted("stunt start ignored"), 1);
    TapThroughLoading();
    RunGameSeconds(3.f);
    EXPECT_EQ(LevelsInScene(), Levels{"StuntLevel1"});
    EXPECT_EQ(Noted("level requested"), 2);  // the open world, then the stunt level once

    // A direct load while one is under way is refused.
    Flow()->DestroyAllLevelsInTheScene();
    EXPECT_TRUE(Flow()->LoadLevelFromResourcesAndInstantiate("GenericLevel"));
    EXPECT_FALSE(Flow()->LoadLevelFromResourcesAndInstantiate("Level2"));
    Frames(3);
    EXPECT_EQ(LevelsInScene(), Levels{"GenericLevel"});

    // Hang-up pressed twice: one mission level.
    Flow()->DisconnectCall();
    Frames(2);
    Flow()->DisconnectCall();
    TapThroughLoading();
    RunGameSeconds(3.f);
    EXPECT_EQ(LevelsInScene(), Levels{"Level1"});

    // A cancel while the mission is still on its way: only the open world comes.
    Flow()->lastTimeCancelMission = -100.f;
    Flow()->CancelMission();
    TapThroughLoading();
    RunGameSeconds(0.5f);
    Flow()->DisconnectCall();
    Frames(2);
    Flow()->lastTimeCancelMission = -100.f;
    Flow()->CancelMission();
    TapThroughLoading();
    RunGameSeconds(3.f);
    EXPECT_EQ(LevelsInScene(), Levels{"GenericLevel"});
}

TEST_F(GameControllerTest, StuntLevelsByNumberAndTheirCancelReturnsThePlayer) {
    SeedLevels(1, 2);
    StartGamePlay();
    engine::Transform* player = GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform();
    ASSERT_NE(player, nullptr);
    player->SetPosition({12, 0, -7});

    // Stunt level 25 does not exist: one of the twenty is picked.
    engine::PrefStore::Global().SetInt("CurrentStuntLevel", 25);
    PlayerPrefsHandler::ClearLevelCaches();
    Flow()->StartStuntLevel();
    const auto events = engine::Report::Build()["events"];
    std::string requested;
    for (const auto& e : events)
        if (e["what"] == "level requested") requested = e["detail"];
    ASSERT_EQ(requested.rfind("StuntLevel", 0), 0u);
    const int n = std::stoi(requested.substr(10));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 20);
    TapThroughLoading();

    // Stunt level 1 exists; cancelling it puts the player back a second later.
    ASSERT_NO_FATAL_FAILURE(EnterStuntLevelOne());
    ASSERT_EQ(GameStateController::Instance()->CurrentSelectedMode, GameModeType::Stunt);
    player->SetPosition({100, 0, 100});
    Flow()->lastTimeCancelMission = -100.f;
    Flow()->CancelMission();
    TapThroughLoading();
    ASSERT_TRUE(RunUntil([] { return LevelsInScene() == Levels{"GenericLevel"}; }, 60 * 5));
    RunGameSeconds(1.f);
    // The player is a physics body resting on the ground: contacts may nudge it a hair.
    EXPECT_LT(glm::length(player->position() - engine::Vector3(12, 0, -7)), 1e-3f);
    EXPECT_EQ(PlayerPrefsHandler::CurrentStuntLevel(), 1);
}

TEST_F(GameControllerTest, APassedStuntLevelPutsThePlayerBackWhereItStoodBefore) {
    SeedLevels(1, 2);
    StartGamePlay();
    engine::Transform* player = GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform();
    ASSERT_NE(player, nullptr);
    player->SetPosition({12, 0, -7});
    ASSERT_NO_FATAL_FAILURE(EnterStuntLevelOne());
    player->SetPosition({100, 0, 100});
    // The stunt done: its one task completed.
    LevelController* stunt = LevelController::Instance();
    ASSERT_NE(stunt, nullptr);
    auto* task = engine::GameObject::Create("Stunt", stunt->gameObject())->AddComponent<TasksToComplete>();
    task->isTaskCompleted = true;
    stunt->tasksToComplete = {task};
    stunt->currentTaskIndex = 0;
    stunt->CheckOnTaskCompletion();
    EXPECT_EQ(PlayerPrefsHandler::CurrentStuntLevel(), 2);
    // The loading panel stops the clock before half a second has passed: the city comes, the
    // player is set on its spawn point, and half a second of game time later put back.
    TapThroughLoading();
    ASSERT_TRUE(RunUntil([] { return LevelsInScene() == Levels{"GenericLevel"}; }, 60 * 5));
    RunGameSeconds(1.f);
    EXPECT_LT(glm::length(player->position() - engine::Vector3(12, 0, -7)), 1e-3f);
}

TEST_F(GameControllerTest, DeathRestartReloadsTheSceneOnceAtFullSpeed) {
    SeedLevels(1, 2);
    StartGamePlay();
    GameController* dying = Flow();
    int loads = 0;
    auto id = engine::SceneManager::sceneLoaded().AddListener([&](engine::Scene, engine::LoadSceneMode) { ++loads; });
    // The player's death caps the time scale.
    TimeManager::Instance()->targetFrameRateAfterSlowMotion = 0.25f;
    engine::Time::SetTimeScale(0.25f);
    Frames(2);
    ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.25f);

    // The radar goes off with the restart; the radio pauses at each call, the refused one too.
    // (The gameplay scene brings its own radar: its system and display canvas.)
    QuorvexSystem* radar = QuorvexSystem::Instance();
    ASSERT_NE(radar, nullptr);
    ASSERT_NE(radar->_QuorvexCanvas.get(), nullptr);
    engine::GameObject* radarCanvas = radar->_QuorvexCanvas->gameObject();
    ASSERT_TRUE(radarCanvas->activeSelf());
    const int pauses = Noted("radio paused");
    dying->RestartScene();
    dying->RestartScene();
    EXPECT_EQ(Noted("scene restart"), 1);
    EXPECT_FALSE(radar->_isEnabled);
    EXPECT_FALSE(radarCanvas->activeSelf());
    EXPECT_EQ(Noted("radio paused"), pauses + 2);
    ASSERT_TRUE(RunUntil([] { return FadeInOutController::IsLoadingPanelShown(); }, 120));
    SceneLoader* loader = GameObjectsContainer::Instance()->sceneLoader.get();
    ASSERT_NE(loader, nullptr);
    Frames(1);
    EXPECT_TRUE(loader->IsLoading());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);

    // The loading bar runs its five seconds at full speed, not four times that.
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { ++frames; return loads > 0; }, 60 * 30));
    EXPECT_LT(frames, 60 * 7);
    RunUntil([] { return !LevelsInScene().empty(); }, 10);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "GamePlay");
    EXPECT_FALSE(Flow()->isSceneLoadingCalled);
    EXPECT_FLOAT_EQ(TimeManager::Instance()->targetFrameRateAfterSlowMotion, 1.f);
    EXPECT_EQ(Noted("scene restart"), 1);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    engine::SceneManager::sceneLoaded().RemoveListener(id);
}

TEST_F(GameControllerTest, RestartGivesUpOnAMissingLoaderAndReloadsByItself) {
    SeedLevels(1, 2);
    StartGamePlay();
    GameController* dying = Flow();
    int loads = 0;
    auto id = engine::SceneManager::sceneLoaded().AddListener([&](engine::Scene, engine::LoadSceneMode) { ++loads; });
    GameObjectsContainer::Instance()->sceneLoader = nullptr;
    dying->sceneLoaderWaitTimeOut = 2.f;
    dying->RestartScene();
    RunRealSeconds(1.5f);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    ASSERT_TRUE(RunUntil([&] { return loads > 0; }, 60 * 2));
    EXPECT_EQ(engine::Log::ErrorCount(), 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "GamePlay");
    engine::SceneManager::sceneLoaded().RemoveListener(id);
}
