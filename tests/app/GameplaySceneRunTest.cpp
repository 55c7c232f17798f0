// The gameplay scene as a new player meets it: the real executable, headless, from a fresh
// store and from a scripted run through the player modes.
#include "SkylineRun.hpp"

#include <cmath>
#include <string>

using GameplaySceneRunTest = SkylineRunTest;

TEST_F(GameplaySceneRunTest, FreshStoreStandsThePlayerOnTheFirstMissionsGround) {
    ASSERT_EQ(Run("--seconds 30 --report " + (dir / "r.json").string()), 0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0);
    const engine::Json& game = r["game"];
    EXPECT_EQ(game["loadedLevel"], "Level0");
    const engine::Json& player = game["player"];
    EXPECT_NEAR(player["position"][1].get<double>(), 0.0, 0.05) << player.dump();
    EXPECT_NEAR(player["velocity"][1].get<double>(), 0.0, 0.05) << "at rest, not falling";
    EXPECT_EQ(player["state"], "TPCombatMode");
    EXPECT_EQ(game["camera"]["state"], "TPSimpleCamera");
    EXPECT_EQ(game["camera"]["live"], "tpNormalCamera");
    EXPECT_EQ(game["panel"], "tpsControlsPanel");
}

TEST_F(GameplaySceneRunTest, EachModeShowsItsPanelAndCamera) {
    SaveInts({{"CurrentLevel", 1}, {"LevelUnlocked", 2}});
    // Each mode button sits on the panel of the mode it leaves from.
    const std::string script = WriteFile("play.json", R"({"steps": [
        {"at": 2, "tap": "ShootingModeButton"},
        {"at": 3, "tap": "CombatModeButton"},
        {"at": 4, "tap": "FlyingModeButton"},
        {"at": 5, "tap": "LandButton"}
    ]})");
    ASSERT_EQ(Run("--seconds 7 --script " + script + " --report " + (dir / "r.json").string()), 0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    const engine::Json& events = r["events"];

    struct Step {
        const char* what;
        const char* panel;
        const char* camera;  // the state, and the slot the rig makes live next
        const char* slot;
    } steps[] = {
        {"player mode EnableShootingMode", "shootingControlsPanel", "TPShootingSimpleCamera", "tpShooterCamera"},
        {"player mode DisableShootingMode", "tpsControlsPanel", "TPSimpleCamera", "tpNormalCamera"},
        {"player mode EnableFlyingMode", "flyingControlsPanel", "TPFlyingCamera", "tpFlyingCamera"},
        {"player mode DisableFlyingMode", "tpsControlsPanel", "TPSimpleCamera", "tpNormalCamera"},
    };
    size_t at = 0;
    // Past the start-up switch to close combat.
    while (at < events.size() && events[at]["what"] != "player spawned") ++at;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        while (at < events.size() && events[at]["what"] != s.what) ++at;
        ASSERT_LT(at, events.size()) << events.dump(1);
        EXPECT_EQ(events[at]["detail"]["panel"], s.panel);
        EXPECT_EQ(events[at]["detail"]["camera"], s.camera);
        while (at < events.size() && events[at]["what"] != "camera switched") ++at;
        ASSERT_LT(at, events.size());
        EXPECT_EQ(events[at]["detail"]["state"], s.camera);
        EXPECT_EQ(events[at]["detail"]["camera"], s.slot);
    }
    EXPECT_EQ(r["game"]["camera"]["live"], "tpNormalCamera");
    EXPECT_EQ(r["game"]["panel"], "tpsControlsPanel");
}
