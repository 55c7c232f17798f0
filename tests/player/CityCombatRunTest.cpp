// The real executable, headless, in the open-world city (a level-1 save): on the flat roof of
// the building beside the spawn crossing (41.6 m up) the player walks, sprints, jumps and
// double-jumps, then walks off the roof's edge and glides down to the sidewalk; on a paved
// plaza of the city it runs at a practice enemy and punches and kicks it through its
// chains, blocks its jab, is knocked down by three jabs and stands up, picks up a bat that wears
// out in three swings, breaks a crate that drops a health pack and heals from it. The script's
// "spawn" and "place" steps set the fixtures; the report shows each stage with state, health
// and place.
#include "RunEvents.hpp"
#include "SkylineRun.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-combat.json");

double Planar(const engine::Json& v) {
    return std::hypot(v[0].get<double>(), v[2].get<double>());
}

}  // namespace

using CityCombatRunTest = SkylineRunTest;

TEST_F(CityCombatRunTest, OnFootAndCloseCombatInTheCity) {
    ASSERT_EQ(Run("--seed 7 --seconds 42 --script " + kScript + " --report " + (dir / "r.json").string()), 0);
    const engine::Json r = ReadJson("r.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];
    // Every fixture was made and every placement done.
    EXPECT_EQ(AllEvents(events, "object spawned").size(), 3u);
    EXPECT_EQ(AllEvents(events, "object placed").size(), 4u);

    const std::vector<RunStage> stages = {
        {"player walked", "IDLE", 100},         // 0
        {"player sprinted", "RUN", 100},        // 1
        {"player stopped", "IDLE", 100},        // 2
        {"player jumped", "JUMPING", 100},      // 3
        {"player double jumped", "DoubleJump", 100},
        {"player landed", "LAND", 100},         // 5
        {"glide started", nullptr, 100},        // 6
        {"glider opened", nullptr, 100},        // 7
        {"glide ended", nullptr, 100},          // 8
        {"target approached", nullptr, 100},    // 9
        {"running attack started", "ATTACK", 100},
        {"blow landed", nullptr, -1, "TestEnemy"},  // 11
        {"punch started", "PUNCH", 100},        // 12
        {"blow landed", nullptr, -1, "TestEnemy"},
        {"punch started", "PUNCH", 100},        // 14
        {"blow landed", nullptr, -1, "TestEnemy"},
        {"punch started", "PUNCH", 100},        // 16
        {"blow landed", nullptr, -1, "TestEnemy"},
        {"kick started", "KICK", 100},          // 18
        {"blow landed", nullptr, -1, "TestEnemy"},
        {"kick started", "KICK", 100},          // 20
        {"blow landed", nullptr, -1, "TestEnemy"},
        {"block raised", "DEFEND", 100},        // 22
        {"blow blocked", "DEFEND", 100},        // 23
        {"blow taken", "HIT", 95},              // 24
        {"blow taken", "HIT", 90},              // 25
        {"player knocked down", "KNOCKDOWN", 85},
        {"player fell", "KNOCKDOWN", 85},       // 27
        {"player stood up", "STANDUP", 85},     // 28
        {"player recovered", "IDLE", 85},       // 29
        {"weapon picked up", "PICKUPITEM", 85}, // 30
        {"weapon swung", "USEWEAPON", 85},      // 31
        {"weapon swung", "USEWEAPON", 85},
        {"weapon swung", "USEWEAPON", 85},      // 33
        {"weapon broke", nullptr, 85},          // 34
        {"target approached", nullptr, 85},     // 35
        {"prop broken", nullptr, -1, "BreakableCrate", false},
        {"health picked up", nullptr, 100},     // 37
    };
    const std::vector<engine::Json> found = FindInOrder(events, stages);
    ASSERT_EQ(found.size(), stages.size()) << events.dump(1);
    auto detail = [&](size_t i) -> const engine::Json& { return found[i]["detail"]; };
    auto time = [&](size_t i) { return found[i]["time"].get<double>(); };
    auto frame = [&](size_t i) { return found[i]["frame"].get<double>(); };
    auto y = [&](size_t i) { return detail(i)["position"][1].get<double>(); };

    // On the roof (its top is 41.6 m up): walking at 3 m/s, the jump at 8 up, the double jump
    // adding 12 to what is left of it, and the landing back on the roof.
    EXPECT_GT(y(0), 41.0);
    EXPECT_NEAR(Planar(detail(0)["velocity"]), 3.0, 1e-3);
    EXPECT_NEAR(detail(3)["velocity"][1].get<double>(), 8.0, 1e-3);
    const double vyBeforeDouble = 8.0 - 9.81 * (time(4) - time(3));
    EXPECT_NEAR(detail(4)["velocity"][1].get<double>(), vyBeforeDouble + 12.0, 0.3);
    EXPECT_GT(y(5), 41.0);

    // Off the roof's edge with more than 40 m of air below: the glide, its glider 0.4 s later and
    // its slow motion (the game clock falls behind the frames), down to the sidewalk (0.15 m).
    EXPECT_GT(y(6), 41.0);
    EXPECT_EQ(detail(6)["gliding"], true);
    EXPECT_NEAR(time(7) - time(6), 0.4, 0.02);
    const double frameTime = r["realTime"].get<double>() / r["frames"].get<double>();
    EXPECT_GT((frame(8) - frame(7)) * frameTime - (time(8) - time(7)), 0.2);
    EXPECT_LT(y(8), 0.5);
    EXPECT_EQ(detail(8)["gliding"], false);

    // The fight on the plaza: the run to the practice enemy ends 1.8 m short of where it was spawned;
    // three punches make one chain and the second kick follows the first.
    EXPECT_EQ(detail(9)["target"], "TestEnemy");
    const auto enemies = AllEvents(events, "object spawned");
    ASSERT_FALSE(enemies.empty());
    ASSERT_EQ(enemies[0]["detail"]["template"], "TestEnemy");
    {
        const engine::Json& e = enemies[0]["detail"]["position"];
        const engine::Json& p = detail(10)["position"];
        const double dx = p[0].get<double>() - e[0].get<double>(), dz = p[2].get<double>() - e[2].get<double>();
        EXPECT_NEAR(std::hypot(dx, dz), 1.75, 0.1);
        EXPECT_NEAR(p[1].get<double>(), 0.15, 0.05);
    }
    EXPECT_EQ(detail(12)["attackNum"], 0);
    EXPECT_EQ(detail(14)["attackNum"], 1);
    EXPECT_EQ(detail(16)["attackNum"], 2);
    EXPECT_EQ(detail(20)["fromCombo"], true);

    // Facing the enemy, the block takes its jab; three more within 2 s knock the player down,
    // and about 1.3 s after landing it stands again.
    EXPECT_EQ(detail(23)["from"], "TestEnemy");
    EXPECT_LT(time(26) - time(24), 2.0);
    EXPECT_NEAR(time(29) - time(27), 1.3, 0.1);

    // The bat wears 3 -> 2 -> 1 -> 0 and breaks once its last swing is over (0.6 s).
    EXPECT_EQ(detail(30)["weapon"], "Bat");
    EXPECT_EQ(detail(31)["uses"], 2);
    EXPECT_EQ(detail(32)["uses"], 1);
    EXPECT_EQ(detail(33)["uses"], 0);
    EXPECT_NEAR(time(34) - time(33), 0.6, 0.05);

    // The crate breaks to the player's blow and drops a health pack that heals 25.
    EXPECT_EQ(detail(35)["target"], "BreakableCrate");
    EXPECT_EQ(detail(36)["dropped"], "HealthPack");
    EXPECT_EQ(detail(36)["by"], "PlayerCharacter");
    EXPECT_EQ(detail(37)["restored"], 25);
}
