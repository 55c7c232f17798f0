#pragma once
// Shared set-up for engine tests: a clean runtime, quiet logs, the fixture assets.
#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/engine"));
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
};

// A shared journal that test components write their hook calls into.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}
