// The real executable, headless, in the training yard: the player walks, sprints, jumps and
// double-jumps on a roof 45 m up, runs at the practice enemy and punches and kicks it through
// its chains, blocks its jab, is knocked down by three jabs and stands up, picks up a bat that
// wears out in three swings, breaks a crate that drops a health pack, heals from it and finally
// glides down from the roof's edge. The report shows each point with state, health and place.
#include "SkylineRun.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The script the README shows.
const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/combat-yard.json");

struct Point {
    const char* what;
    const char* state;  // nullptr: not checked
    int health;         // -1: not checked
};

}  // namespace

using CombatYardRunTest = SkylineRunTest;

TEST_F(CombatYardRunTest, OnFootAndCloseCombatShowInTheReport) {
    ASSERT_EQ(Run("--scene CombatYard --seed 7 --seconds 52 --script " + kScript + " --report " + (dir / "r.json").string()),
              0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0);
    const engine::Json& events = r["events"];

    // In order; each found after the one before it.
    const std::vector<Point> points = {
        {"player walked", "IDLE", 100},
        {"player sprinted", "RUN", 100},
        {"player stopped", "IDLE", 100},
        {"player jumped", "JUMPING", 100},
        {"player double jumped", "DoubleJump", 100},
        {"player landed", "LAND", 100},
        {"target approached", nullptr, 100},
        {"running attack started", "ATTACK", 100},
        {"blow landed", nullptr, -1},
        {"punch started", "PUNCH", 100},
        {"blow landed", nullptr, -1},
        {"punch started", "PUNCH", 100},
        {"blow landed", nullptr, -1},
        {"punch started", "PUNCH", 100},
        {"blow landed", nullptr, -1},
        {"kick started", "KICK", 100},
        {"kick started", "KICK", 100},
        {"block raised", "DEFEND", 100},
        {"blow blocked", "DEFEND", 100},
        {"blow taken", "HIT", 95},
        {"blow taken", "HIT", 90},
        {"player knocked down", "KNOCKDOWN", 85},
        {"player fell", "KNOCKDOWN", 85},
        {"player stood up", "STANDUP", 85},
        {"player recovered", "IDLE", 85},
        {"weapon picked up", "PICKUPITEM", 85},
        {"weapon swung", "USEWEAPON", 85},
        {"weapon swung", "USEWEAPON", 85},
        {"weapon swung", "USEWEAPON", 85},
        {"weapon broke", nullptr, 85},
        {"prop broken", nullptr, -1},
        {"health picked up", nullptr, 100},
        {"glide started", nullptr, 100},
        {"glider opened", nullptr, 100},
        {"glide ended", nullptr, 100},
    };
    std::vector<engine::Json> found;
    size_t at = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        while (at < events.size() && events[at]["what"] != p.what) ++at;
        ASSERT_LT(at, events.size()) << events.dump(1);
        const engine::Json& d = events[at]["detail"];
        if (p.state) {
            EXPECT_EQ(d["state"], p.state);
        }
        if (p.health >= 0) {
            EXPECT_EQ(d["health"], p.health);
        }
        EXPECT_EQ(d["position"].size(), 3u);
        found.push_back(events[at]);
        ++at;
    }
    auto detail = [&](size_t i) -> const engine::Json& { return found[i]["detail"]; };
    auto time = [&](size_t i) { return found[i]["time"].get<double>(); };
    auto y = [&](size_t i) { return detail(i)["position"][1].get<double>(); };

    // Walking goes at 3 m/s, the jump at 8 up, the double jump adds 12 to what is left of it.
    EXPECT_NEAR(detail(0)["velocity"][0].get<double>(), -3.0, 1e-3);
    EXPECT_NEAR(detail(3)["velocity"][1].get<double>(), 8.0, 1e-3);
    const double vyBeforeDouble = 8.0 - 9.81 * (time(4) - time(3));
    EXPECT_NEAR(detail(4)["velocity"][1].get<double>(), vyBeforeDouble + 12.0, 0.3);
    // The combo chain: the three punches are one chain, the second kick follows the first.
    EXPECT_EQ(detail(9)["attackNum"], 0);
    EXPECT_EQ(detail(11)["attackNum"], 1);
    EXPECT_EQ(detail(13)["attackNum"], 2);
    EXPECT_EQ(detail(16)["fromCombo"], true);
    EXPECT_EQ(detail(8)["name"], "TestEnemy");
    // The run to the enemy (placed at x -10.5, z -7.8) ends 1.8 m short of it, give or take a step.
    {
        const engine::Json& p = detail(7)["position"];
        const double dx = p[0].get<double>() + 10.5, dz = p[2].get<double>() + 7.8;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.75, 0.1);
    }
    // Three blows within 2 s knock the player down; about 1.3 s after landing it stands again.
    EXPECT_LT(time(21) - time(19), 2.0);
    EXPECT_NEAR(time(24) - time(22), 1.3, 0.1);
    // The bat wears 3 -> 2 -> 1 -> 0 and breaks once its last swing is over (0.6 s).
    EXPECT_EQ(detail(26)["uses"], 2);
    EXPECT_EQ(detail(28)["uses"], 0);
    EXPECT_NEAR(time(29) - time(28), 0.6, 0.05);
    EXPECT_EQ(detail(30)["dropped"], "HealthPack");
    EXPECT_EQ(detail(31)["restored"], 25);
    // The glide starts high above the ground and ends on it.
    EXPECT_GT(y(32), 40.0);
    EXPECT_LT(y(34), 1.0);
    EXPECT_EQ(detail(34)["gliding"], false);
}
