// The real executable, headless, played by a script: from the open world of level 1 the
// mission call is taken, the mission level entered and cancelled back to the open world.
#include "engine/Json.hpp"
#include "engine/PrefStore.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

engine::Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return engine::Json::parse(ss.str());
}

// Index of the first event at or after `from` with that name (and detail, when given); -1 if none.
int FindEvent(const engine::Json& events, int from, const std::string& what, const std::string& detail = {}) {
    for (int i = std::max(from, 0); i < static_cast<int>(events.size()); ++i) {
        const auto& e = events[i];
        if (e["what"] != what) continue;
        if (!detail.empty() && (!e.contains("detail") || e["detail"] != detail)) continue;
        return i;
    }
    return -1;
}

}  // namespace

class GameFlowRunTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyline-flow-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(GameFlowRunTest, ScriptedCallMissionAndCancelShowInTheReport) {
    // A saved game at level 1, as an earlier run leaves it.
    engine::PrefStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
    store.SetInt("CurrentLevel", 1);
    store.SetInt("LevelUnlocked", 2);
    store.Flush();
    store.Close();

    // Real seconds: the call rings within 90 s of game time; each loading panel holds
    // game time until its button (ten and five seconds after black) is tapped.
    std::ofstream(dir / "play.json") << R"({"steps": [
        {"at": 95, "tap": "AcceptCallButton"},
        {"at": 97, "tap": "HangUpCallButton"},
        {"at": 112, "tap": "TapToContinue"},
        {"at": 118, "tap": "CancelMissionButton"},
        {"at": 128, "tap": "TapToContinue"}
    ]})";
    std::string cmd = std::string(SKYLINE_EXE) + " --headless --seconds 200 --data-dir " + (dir / "data").string() +
                      " --script " + (dir / "play.json").string() + " --report " + (dir / "r.json").string() +
                      " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    auto r = ReadJson(dir / "r.json");
    EXPECT_EQ(r["scene"], "GamePlay");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    EXPECT_EQ(r["game"]["level"], 1);
    const auto& events = r["events"];
    int at = FindEvent(events, 0, "level loaded", "GenericLevel");
    const char* order[][2] = {{"call ringing", ""}, {"call accepted", ""},   {"call ended", ""},
                              {"level loaded", "Level1"}, {"mission cancel", ""}, {"level loaded", "GenericLevel"}};
    for (auto& step : order) {
        SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
        int next = FindEvent(events, at + 1, step[0], step[1]);
        ASSERT_GT(next, at) << events.dump(1);
        at = next;
    }
}

TEST_F(GameFlowRunTest, ARunMayEndWhileTheFirstLevelIsStillLoading) {
    // The first level is read in the background on the first frame.
    for (int frames : {1, 2}) {
        std::string cmd = std::string(SKYLINE_EXE) + " --headless --frames " + std::to_string(frames) +
                          " --data-dir " + (dir / "data").string() + " > " + (dir / "out.txt").string() + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "frames " << frames;
    }
}
