#pragma once
// The gameplay scene and levels of assets/ on a real store file: saved levels seeded before
// the scene loads, frames run until something happens, buttons tapped by name.
#include "CoreTestSupport.hpp"

#include "core/base/FadeInOutController.hpp"
#include "core/flow/CallReceiverController.hpp"
#include "core/flow/GameController.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/ui/EventSystem.hpp"
#include "missions/LevelController.hpp"

#include <functional>
#include <string>
#include <vector>

class GameFlowTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/../../assets"));
        engine::Report::Clear();
        engine::Random::InitState(7);
    }

    // A store with nothing saved, as on a fresh install.
    void FreshStore() {
        engine::PrefStore::Global().DeleteAll();
        engine::PrefStore::Global().Flush();
        RestartStore();
    }
    // Starts the next case of a table from scratch.
    void NextCase() {
        engine::Runtime::Get().Reset();
        engine::Report::Clear();
        FreshStore();
    }

    // Saved progress as an earlier run left it.
    void SeedLevels(int current, int unlocked) {
        engine::PrefStore::Global().SetInt("CurrentLevel", current);
        engine::PrefStore::Global().SetInt("LevelUnlocked", unlocked);
        engine::PrefStore::Global().Flush();
        PlayerPrefsHandler::ClearLevelCaches();
    }

    // Loads the gameplay scene and lets its first frames run (start-up, the level's load).
    void StartGamePlay(int settleFrames = 3) {
        ASSERT_TRUE(engine::SceneManager::LoadScene("GamePlay"));
        Frames(settleFrames);
    }

    // Runs frames until `done` holds; false when `maxFrames` pass first.
    static bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    static bool RunGameSeconds(float seconds, int maxFrames = 60 * 600) {
        const float until = engine::Time::time() + seconds;
        return RunUntil([until] { return engine::Time::time() >= until; }, maxFrames);
    }
    static void RunRealSeconds(float seconds) { Frames(static_cast<int>(seconds * 60.f + 0.5f)); }

    static bool Tap(const std::string& objectName) {
        bool ok = engine::EventSystem::ClickObject(objectName);
        Frames(1);
        return ok;
    }
    static bool Shown(const std::string& objectName) { return engine::GameObject::Find(objectName) != nullptr; }

    static std::vector<std::string> LevelsInScene() {
        std::vector<std::string> out;
        for (LevelController* level : engine::FindObjectsOfType<LevelController>(true))
            if (!level->gameObject()->IsDestroying()) out.push_back(level->gameObject()->name);
        return out;
    }
    static GameController* Flow() { return GameController::Instance(); }
    static CallReceiverController* Timer() { return CallReceiverController::Instance(); }
    static FadeInOutController* Fader() { return FadeInOutController::Instance(); }
    static std::string CallState() {
        const engine::Json& game = engine::Report::Game();
        return game.contains("call") ? game["call"].get<std::string>() : std::string();
    }
    // Events of the run report with this name.
    static int Noted(const std::string& what) {
        int n = 0;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == what) ++n;
        return n;
    }

    // Waits out the loading panel: the continue button, its tap, the fade back.
    void TapThroughLoading() {
        ASSERT_TRUE(RunUntil([] { return Shown("TapToContinue"); }, 60 * 30)) << "no continue button";
        ASSERT_TRUE(Tap("TapToContinue"));
        ASSERT_TRUE(RunUntil([] { return !FadeInOutController::IsLoadingPanelShown(); }, 60 * 5));
    }
};
