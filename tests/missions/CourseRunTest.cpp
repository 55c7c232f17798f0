// The real executable, headless, from the city of a level-1 save, by the player's buttons, keys
// and axes only: the stunt button loads the first stunt level (its cash, kit, street props,
// three falls off the roofs and the finish, the reward paid once back in the city); a fourth fall
// kills; the racing button loads the first racing level, whose three computer racers drive their
// path while the player drives the loop to the finish.
#include "SkylineRun.hpp"
#include "player/RunEvents.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScripts = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/");

double Y(const engine::Json& e) { return e["detail"]["position"][1].get<double>(); }
double Z(const engine::Json& e) { return e["detail"]["position"][2].get<double>(); }

}  // namespace

class CourseRunTest : public SkylineRunTest {
protected:
    // The run's report, with no failed step and no error.
    engine::Json RunScript(const std::string& script, int seconds) {
        EXPECT_EQ(Run("--seconds " + std::to_string(seconds) + " --script " + kScripts + script + " --report " +
                      (dir / "r.json").string()),
                  0)
            << Output();
        engine::Json r = ReadJson("r.json");
        EXPECT_EQ(r["errors"], 0) << Output();
        EXPECT_EQ(r["scriptFailedSteps"], 0) << Output();
        return r;
    }
};

TEST_F(CourseRunTest, AStuntLevelIsFinishedWithItsPickupsPropsAndThreeRespawns) {
    const engine::Json r = RunScript("stunt-run.json", 200);

    // Cash: too fresh where the player was set down, then taken; each shows "+ $" and 100..499
    // and pays exactly that; the one left behind goes once unseen for 20 s.
    const auto fresh = Events(r, "pickup too fresh");
    ASSERT_FALSE(fresh.empty());
    EXPECT_LT(fresh[0]["detail"]["age"].get<double>(), 0.5);
    const auto taken = Events(r, "pickup collected");
    ASSERT_EQ(taken.size(), 3u) << "two stacks and the kit";
    int coins = -1;
    for (const auto& e : taken) {
        const std::string text = e["detail"]["text"];
        const int amount = e["detail"]["amount"];
        EXPECT_GE(e["detail"]["age"].get<double>(), 0.5);
        if (text.rfind("+ $", 0) == 0) {
            EXPECT_EQ(text, "+ $" + std::to_string(amount));
            EXPECT_GE(amount, 100);
            EXPECT_LE(amount, 499);
            const int now = e["detail"]["coins"];
            if (coins >= 0) {
                EXPECT_EQ(now, coins + amount);
            }
            coins = now;
        } else {
            EXPECT_EQ(text, "+ Med Kit1");
        }
    }
    const auto shown = Events(r, "floating text shown");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0]["detail"]["color"], engine::Json::array({0, 1, 0, 1}));
    const auto expired = Events(r, "pickup expired");
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_GT(expired[0]["detail"]["age"].get<double>(), 20.0);

    // The car through the crate (whole again 20 s later) and the drum (a blast, not the player's).
    const auto broken = Events(r, "prop broken");
    ASSERT_GE(broken.size(), 2u);
    EXPECT_EQ(broken[0]["detail"]["kind"], "WoodenBox");
    EXPECT_EQ(broken[1]["detail"]["kind"], "Drums");
    EXPECT_FALSE(Events(r, "prop reset").empty());
    ASSERT_FALSE(Events(r, "blast exploded").empty());
    for (const auto& hit : Events(r, "blast hit")) EXPECT_FALSE(hit["detail"]["byPlayer"].get<bool>());

    // No racers in a stunt level; checkpoints in order; three falls, each back 3 m above the first
    // roof's checkpoint with "RESPAWNING!", chances 2, 1, 0; then the finish.
    EXPECT_FALSE(Events(r, "racers not started").empty());
    const auto passed = Events(r, "checkpoint passed");
    ASSERT_GE(passed.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(passed[i]["detail"]["checkpoint"], i);
    const auto respawns = Events(r, "vehicle respawned");
    ASSERT_EQ(respawns.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(respawns[static_cast<size_t>(i)]["detail"]["respawnChances"], 2 - i);
        EXPECT_EQ(respawns[static_cast<size_t>(i)]["detail"]["checkpoint"], 1);
        EXPECT_NEAR(Y(respawns[static_cast<size_t>(i)]), 7.0, 0.05) << "3 m above the roof's checkpoint";
        EXPECT_NEAR(Z(respawns[static_cast<size_t>(i)]), 94.82, 0.05);
    }
    int respawning = 0;
    for (const auto& m : Events(r, "stunt message")) respawning += m["detail"]["text"] == "RESPAWNING!";
    EXPECT_EQ(respawning, 3);
    EXPECT_TRUE(Events(r, "player killed by fall").empty());

    // The finish, the city again, the reward paid there once.
    std::vector<engine::Json> end;
    size_t at = 0;
    for (const char* what : {"level passed", "level loaded", "coins added"}) {
        while (at < r["events"].size() && r["events"][at]["what"] != what) ++at;
        ASSERT_LT(at, r["events"].size()) << what << " in its order";
        end.push_back(r["events"][at]);
    }
    EXPECT_EQ(end[0]["detail"]["level"], "StuntLevel1");
    EXPECT_EQ(end[1]["detail"], "GenericLevel");
    EXPECT_EQ(end[2]["detail"]["paid"], 25000);
    EXPECT_EQ(Events(r, "coins added").size(), 1u) << "the reward is paid once";
}

TEST_F(CourseRunTest, TheFourthFallKills) {
    const engine::Json r = RunScript("stunt-falls.json", 120);
    const auto respawns = Events(r, "vehicle respawned");
    ASSERT_EQ(respawns.size(), 3u);
    const auto killed = Events(r, "player killed by fall");
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0]["detail"]["why"], "no respawns left");
    EXPECT_EQ(killed[0]["detail"]["health"], 0);
    EXPECT_EQ(Events(r, "vehicle fell").size(), 4u);
    EXPECT_FALSE(Events(r, "scene restart").empty());
}

TEST_F(CourseRunTest, ARaceIsFinishedWhileTheRacersDriveTheirPath) {
    const engine::Json r = RunScript("race-run.json", 200);
    const auto started = Events(r, "racers started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["detail"]["racers"], 3);
    EXPECT_EQ(Events(r, "racer started").size(), 3u);

    // The racers drive their chain: nodes in order, and checkpoints of their own.
    int racerNodes = 0, lastNode = -1;
    for (const auto& e : Events(r, "path node reached")) {
        if (e["detail"]["vehicle"] != "Racer1") continue;
        EXPECT_EQ(e["detail"]["node"], lastNode + 1);
        lastNode = e["detail"]["node"];
        ++racerNodes;
    }
    EXPECT_GE(racerNodes, 10) << "the first racer drove on along its path";
    int racerCheckpoints = 0, mine = 0;
    for (const auto& e : Events(r, "checkpoint passed")) (e["detail"]["byPlayer"].get<bool>() ? mine : racerCheckpoints)++;
    EXPECT_GE(racerCheckpoints, 2);
    EXPECT_GE(mine, 6);

    const auto passed = Events(r, "level passed");
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0]["detail"]["level"], "RacingLevel1");
    const auto paid = Events(r, "coins added");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0]["detail"]["paid"], 25000);
}
