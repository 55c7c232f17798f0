#pragma once
// Shared set-up for game-core tests: a clean runtime, a real preference file in a fresh
// temporary folder, the core fixtures as the asset root.
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Runtime.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/core"));
        std::string pattern = (std::filesystem::temp_directory_path() / "skyline-core-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(OpenStore());
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::PrefStore::Global().Close();
        engine::PrefStore::Global().DeleteAll();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string StorePath() const { return (dir_ / "prefs.sqlite").string(); }
    // Opens (or re-opens) the store file, as a new run of the game would.
    bool OpenStore() {
        bool ok = engine::PrefStore::Global().Open(StorePath());
        PlayerPrefsHandler::ClearLevelCaches();
        return ok;
    }
    void RestartStore() {
        engine::PrefStore::Global().Close();
        engine::PrefStore::Global().DeleteAll();  // forget memory: only the file speaks
        ASSERT_TRUE(OpenStore());
    }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }

    std::filesystem::path dir_;
};
