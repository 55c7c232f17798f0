// The real executable, headless, played by a script: from the open world of level 1 the
// mission call is taken, the mission level entered and cancelled back to the open world.
#include "SkylineRun.hpp"

#include <string>

using GameFlowRunTest = SkylineRunTest;

TEST_F(GameFlowRunTest, ScriptedCallMissionAndCancelShowInTheReport) {
    // A saved game at level 1, as an earlier run leaves it.
    SaveInts({{"CurrentLevel", 1}, {"LevelUnlocked", 2}});

    // Real seconds: the call rings within 90 s of game time; each loading panel holds
    // game time until its button (ten and five seconds after black) is tapped.
    const std::string script = WriteFile("play.json", R"({"steps": [
        {"at": 95, "tap": "AcceptCallButton"},
        {"at": 97, "tap": "HangUpCallButton"},
        {"at": 112, "tap": "TapToContinue"},
        {"at": 118, "tap": "CancelMissionButton"},
        {"at": 128, "tap": "TapToContinue"}
    ]})");
    ASSERT_EQ(Run("--seconds 200 --script " + script + " --report " + (dir / "r.json").string()), 0);

    auto r = ReadJson("r.json");
    EXPECT_EQ(r["scene"], "GamePlay");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    EXPECT_EQ(r["game"]["level"], 1);
    const auto& events = r["events"];
    int at = FindEvent(events, 0, "level loaded", "GenericLevel");
    const char* const order[][2] = {{"call ringing", ""}, {"call accepted", ""},   {"call ended", ""},
                                    {"level loaded", "Level1"}, {"mission cancel", ""}, {"level loaded", "GenericLevel"}};
    EXPECT_GE(ExpectEventsInOrder(events, order, at), 0);
}

TEST_F(GameFlowRunTest, ARunMayEndWhileTheFirstLevelIsStillLoading) {
    // The first level is read in the background on the first frame.
    for (int frames : {1, 2}) EXPECT_EQ(Run("--frames " + std::to_string(frames)), 0) << "frames " << frames;
}

TEST_F(GameFlowRunTest, ADamagedUnlockedCountKeepsTheSavedLevel) {
    // INT_MIN - 1 once wrapped round to every level unlocked and left the saved level at INT_MAX.
    const std::string script = WriteFile("damaged.json", R"({"prefs": {"CurrentLevel": 2, "LevelUnlocked": -2147483648},
        "steps": []})");
    ASSERT_EQ(Run("--frames 120 --script " + script + " --report " + (dir / "r.json").string()), 0);
    auto r = ReadJson("r.json");
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    EXPECT_EQ(r["game"]["level"], 2);
    EXPECT_EQ(r["errors"], 0);
    EXPECT_GE(r["warnings"].get<int>(), 1);
    engine::PrefStore saved;
    ASSERT_TRUE(saved.Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(saved.GetInt("LevelUnlocked"), 3);
}
