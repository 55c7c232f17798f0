// The real executable, headless, played by a script: the player spawns in the open world,
// switches modes through the HUD's game-flow buttons, dies from scripted damage (the developer
// damage button) and the scene restarts with a fresh player; the report shows each point.
#include "engine/Json.hpp"
#include "engine/PrefStore.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

class GameControllerPlayerOpsRunTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyline-modes-run-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(GameControllerPlayerOpsRunTest, ModesDeathAndRestartShowInTheReport) {
    // A saved game past the opening levels: the scene starts in the open world.
    engine::PrefStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
    store.SetInt("CurrentLevel", 1);
    store.SetInt("LevelUnlocked", 2);
    store.Flush();
    store.Close();

    std::ofstream(dir / "play.json") << R"({"steps": [
        {"at": 2, "tap": "ShootingModeButton"},
        {"at": 3, "tap": "CombatModeButton"},
        {"at": 4, "tap": "FlyingModeButton"},
        {"at": 5, "tap": "LandButton"},
        {"at": 6, "call": "SubstractHealth", "object": "PlayerCharacter", "arg": 1000}
    ]})";
    const std::string cmd = std::string(SKYLINE_EXE) + " --headless --seconds 30 --data-dir " +
                            (dir / "data").string() + " --script " + (dir / "play.json").string() + " --report " +
                            (dir / "r.json").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::ifstream in(dir / "r.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const engine::Json r = engine::Json::parse(ss.str());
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
