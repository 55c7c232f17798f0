// The real executable, headless, in the open-world city of a level-1 save: pedestrians, a
// gangster and a police officer spawned on the walkways take their paths; the player punches a
// pedestrian, which fights back, and kills it; its death alerts the others (pedestrians run, the
// gangster and the officer draw their guns and shoot tracers that hurt the player); the player
// kills the gangster too. Kills drop loot and are reported, and the bodies go 10 s later.
#include "SkylineRun.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {
const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-pedestrians.json");
}  // namespace

using CityPedestriansRunTest = SkylineRunTest;

TEST_F(CityPedestriansRunTest, PedestriansWalkFightRunAndGangstersShoot) {
    ASSERT_EQ(Run("--seed 6 --seconds 50 --script " + kScript + " --report " + (dir / "r.json").string()), 0)
        << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    const engine::Json& events = r["events"];
    auto all = [&](const std::string& what, const std::string& who = "") {
        std::vector<engine::Json> out;
        for (const auto& e : events)
            if (e["what"] == what && (who.empty() || e["detail"]["name"] == who)) out.push_back(e);
        return out;
    };
    // Every character event says who, in which state, with what health and where.
    for (const char* what : {"character initialised", "character hit", "senses woken", "behaviour changed",
                             "character died", "loot dropped", "pedestrian arrived", "gun fired", "tracer hit",
                             "character ran away", "character removed"}) {
        SCOPED_TRACE(what);
        const auto found = all(what);
        ASSERT_FALSE(found.empty());
        for (const auto& e : found) {
            EXPECT_TRUE(e["detail"].contains("state"));
            EXPECT_TRUE(e["detail"].contains("health"));
            EXPECT_EQ(e["detail"]["position"].size(), 3u);
        }
    }

    // Spawned on the walkways, a walker goes from way point to way point along its path.
    std::vector<int> points;
    for (const auto& e : all("pedestrian arrived", "Walker2")) {
        const int p = e["detail"]["wayPoint"];
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    }
    EXPECT_GE(points.size(), 3u);

    // The punched pedestrian fights back: its own hit wakes it into a fight with the player.
    const auto woken = all("senses woken", "Victim");
    ASSERT_FALSE(woken.empty());
    EXPECT_EQ(woken[0]["detail"]["hitItself"], true);
    const auto fights = all("behaviour changed", "Victim");
    ASSERT_FALSE(fights.empty());
    EXPECT_EQ(fights[0]["detail"]["behaviour"], "Fighting");
    EXPECT_EQ(all("character hit", "Victim")[0]["detail"]["byPlayer"], true);

    // Killed by the player: loot, the kill report, alerted neighbours, the body gone 10 s later.
    const auto died = all("character died", "Victim");
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0]["detail"]["byPlayer"], true);
    EXPECT_EQ(died[0]["detail"]["health"], 0);
    EXPECT_EQ(died[0]["detail"]["state"], "DEATH");
    EXPECT_FALSE(all("loot dropped", "Victim").empty());
    const auto kills = all("kills reported");
    ASSERT_EQ(kills.size(), 2u);
    EXPECT_EQ(kills[0]["frame"], died[0]["frame"]);
    EXPECT_EQ(kills[1]["detail"]["totalKills"], 2);
    const auto removed = all("character removed", "Victim");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_NEAR(removed[0]["time"].get<double>() - died[0]["time"].get<double>(), 10.0, 0.05);

    // The death alerts the others within 40 m: walkers run, the gangster and the officer shoot.
    const auto alerted = all("others alerted", "Victim");
    ASSERT_EQ(alerted.size(), 1u);
    EXPECT_GE(alerted[0]["detail"]["count"].get<int>(), 3);
    EXPECT_FALSE(all("character ran away", "Walker1").empty());
    for (const char* shooter : {"Gangster1", "Officer1"}) {
        SCOPED_TRACE(shooter);
        const auto changed = all("behaviour changed", shooter);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed[0]["detail"]["behaviour"], "Shooting");
        EXPECT_GE(changed[0]["frame"], died[0]["frame"]);
    }
    const auto gangsterShots = all("gun fired", "Gangster1");
    const auto officerShots = all("gun fired", "Officer1");
    ASSERT_GE(gangsterShots.size(), 3u);
    ASSERT_GE(officerShots.size(), 3u);
    EXPECT_EQ(gangsterShots[0]["detail"]["clip"], 19);

    // Their tracers carry the gun's damage to the player. The scene's one tracer carries the
    // record of the last gun fired, so the hits are not told apart by shooter; more hits than
    // the officer fired shots means the gangster's tracers hit as well.
    const auto hits = all("tracer hit", "PlayerCharacter");
    EXPECT_GT(hits.size(), officerShots.size());
    for (const auto& e : hits) EXPECT_EQ(e["detail"]["damage"], 2);
    int lowest = 100;
    for (const auto& e : all("blow taken", "PlayerCharacter")) lowest = std::min(lowest, e["detail"]["health"].get<int>());
    EXPECT_LT(lowest, 100);

    // The gangster, killed by the player too, drops a gun.
    const auto gangsterDied = all("character died", "Gangster1");
    ASSERT_EQ(gangsterDied.size(), 1u);
    EXPECT_EQ(gangsterDied[0]["detail"]["byPlayer"], true);
    const auto gun = all("loot dropped", "Gangster1");
    ASSERT_EQ(gun.size(), 1u);
    const int index = gun[0]["detail"]["index"];
    EXPECT_GE(index, 64);
    EXPECT_LE(index, 72);
}
