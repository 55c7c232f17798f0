// The real executable, headless, played by a script: the player spawns in the open world,
// switches modes through the HUD's game-flow buttons, dies from scripted damage (a script call)
// and the scene restarts with a fresh player; the report shows each point.
#include "SkylineRun.hpp"

#include <string>


using GameControllerPlayerOpsRunTest = SkylineRunTest;

TEST_F(GameControllerPlayerOpsRunTest, ModesDeathAndRestartShowInTheReport) {
    // A saved game past the opening levels: the scene starts in the open world.
    SaveInts({{"CurrentLevel", 1}, {"LevelUnlocked", 2}});

    const std::string script = WriteFile("play.json", R"({"steps": [
        {"at": 2, "tap": "ShootingModeButton"},
        {"at": 3, "tap": "CombatModeButton"},
        {"at": 4, "tap": "FlyingModeButton"},
        {"at": 5, "tap": "LandButton"},
        {"at": 6, "call": "SubstractHealth", "object": "PlayerCharacter", "arg": 1000}
    ]})");
    ASSERT_EQ(Run("--seconds 30 --script " + script + " --report " + (dir / "r.json").string()), 0);

    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["scene"], "GamePlay");
    EXPECT_EQ(r["errors"], 0);
    const engine::Json& events = r["events"];

    struct Point {
        const char* what;
        const char* state;
        int health;  // -1: full
        bool gravity;
    } points[] = {
        {"player spawned", "TPCombatMode", -1, true},
        {"player mode EnableShootingMode", "TPShootingMode", -1, true},
        {"player mode DisableShootingMode", "TPCombatMode", -1, true},
        {"player mode EnableFlyingMode", "Flying", -1, false},
        {"player mode DisableFlyingMode", "TPCombatMode", -1, true},
        {"player died", "TPCombatMode", 0, true},
        {"scene restart", nullptr, 0, true},
        {"player spawned", "TPCombatMode", -1, true},
    };
    size_t at = 0;
    double diedAt = -1;
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        while (at < events.size() && events[at]["what"] != p.what) ++at;
        ASSERT_LT(at, events.size()) << events.dump(1);
        const engine::Json& e = events[at];
        if (p.state) {
            const engine::Json& player = e["detail"];
            EXPECT_EQ(player["state"], p.state);
            EXPECT_EQ(player["gravity"], p.gravity);
            EXPECT_EQ(player["health"], p.health < 0 ? 100 : p.health);
        }
        if (std::string(p.what) == "player died") diedAt = e["time"].get<double>();
        // Five real seconds at a quarter of the speed: about 1.25 s of game time.
        if (std::string(p.what) == "scene restart") {
            EXPECT_NEAR(e["time"].get<double>() - diedAt, 1.25, 0.1);
        }
        ++at;
    }
    // The restarted scene runs in the open world again at full speed.
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    EXPECT_EQ(r["game"]["player"]["state"], "TPCombatMode");
}
