// Runs the real executable headless, as a player's machine would.
#include "SkylineRun.hpp"

#include <signal.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

using RunTest = SkylineRunTest;

// Launches the game with a command line and judges it from outside, by its exit code, its printed
// output and the JSON report it leaves in the fixture's folder dir. Run gives back the exit code,
// while Start hands over a pid that can be signalled before Wait collects the result. Launches
// within one test share that folder, so a report or asset folder left by one is still there for
// the next.
TEST_F(RunTest, TenSecondsHeadlessWriteAReport) {
    ASSERT_EQ(Run("--seconds 10 --report " + (dir / "r.json").string()), 0);
    auto r = ReadJson("r.json");
    // Headless frames are a fixed 1/60 s of game time, so 10 s is 10 x 60 = 600 on a machine of
    // any speed.
    EXPECT_EQ(r["frames"], 600);
    EXPECT_NEAR(r["gameTime"].get<double>(), 10.0, 1e-6);
    EXPECT_EQ(r["errors"], 0);
    EXPECT_TRUE(r.contains("scene") && r.contains("objectCount") && r.contains("game"));
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite"));
}

TEST_F(RunTest, BadArgumentsAndScriptsFailClearly) {
    EXPECT_NE(Run("--frames -3"), 0);
    EXPECT_NE(Run("--scene NoSuchScene --frames 1"), 0);
    EXPECT_NE(Run("--frames 1 --script " + WriteFile("bad.json", R"({"steps": [{"at": 1}]})")), 0);
    // The 60 frames last one second, so the press at 0.5 falls due inside the run.
    EXPECT_EQ(Run("--frames 60 --script " + WriteFile("good.json", R"({"steps": [{"at": 0.5, "press": "Jump"}]})")), 0);
}

TEST_F(RunTest, ARepeatedStopSignalStillEndsTheRunWithItsReport) {
    // GNU timeout sends SIGTERM to the game and again to its process group: one request. Sent as
    // the gameplay scene loads, so the second one comes while the run is still on its way out.
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Otherwise the report of the run before would satisfy the exists check below.
        fs::remove(dir / "r.json");
        pid_t pid = Start({"--headless", "--report", (dir / "r.json").string()}, std::chrono::milliseconds(0));
        // Has to come before kill, which takes 0 or -1 as a whole group of processes instead of
        // one.
        ASSERT_GT(pid, 0);
        kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, SIGTERM);
        ASSERT_EQ(Wait(pid), 0) << Output();
        ASSERT_TRUE(fs::exists(dir / "r.json")) << Output();
        const auto r = ReadJson("r.json");
        ASSERT_FALSE(r["events"].empty());
        const auto& last = r["events"].back();
        EXPECT_EQ(last["what"], "run ended");
        EXPECT_EQ(last["detail"]["signal"], "SIGTERM");
    }
}

TEST_F(RunTest, GameDataWithoutItsSoundsOrSettingsSaysSoOnceEach) {
    const fs::path assets = dir / "assets";
    fs::copy(std::string(SKYLINE_FIXTURES_DIR "/window"), assets, fs::copy_options::recursive);
    struct Case {
        const char* add;  // a folder given to the data before this run
        // The assets folder is kept between cases, so the additions pile up: neither, then sounds,
        // then both, with 2, 1 and 0 folders missing.
        std::vector<const char*> missing;
    } cases[] = {{nullptr, {"sounds", "data/settings"}}, {"sounds", {"data/settings"}}, {"data/settings", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add ? c.add : "neither");
        if (c.add) fs::create_directories(assets / c.add);
        ASSERT_EQ(Run("--frames 3 --assets " + assets.string() + " --scene WindowFixture --report " +
                      (dir / "r.json").string()),
                  0)
            << Output();
        const std::string out = Output();
        for (const char* folder : {"sounds", "data/settings"}) {
            const std::string line = std::string("has no ") + folder + " folder";
            const bool said = out.find(line) != std::string::npos;
            // Fails both on a missing message and on one too many. The string_view makes find
            // compare the text and not the pointers.
            EXPECT_EQ(said, std::find(c.missing.begin(), c.missing.end(), std::string_view(folder)) != c.missing.end())
                << folder << "\n" << out;
            if (said) {
                EXPECT_EQ(out.find(line), out.rfind(line)) << "said once";
            }
        }
        // An equal count also rules out warnings about anything else.
        EXPECT_EQ(ReadJson("r.json")["warnings"].get<size_t>(), c.missing.size()) << out;
    }
}
