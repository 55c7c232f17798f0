// The real executable, headless, in the enemy yard: four fighting enemies ask for attack slots,
// three engage and one is queued; the player's running attack knocks one down and it stands up
// after its stand-up time; an attacker dies to the player's blow and the queued enemy takes its
// slot at the end of that frame; the enemies back off, strafe and strike in combos; a killing
// blow turns into the stealth finish with its slow motion. Every step is an event in the report.
#include "SkylineRun.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/enemy-yard.json");

}  // namespace

using EnemyYardRunTest = SkylineRunTest;

TEST_F(EnemyYardRunTest, EnemiesTakeSlotsFightFallAndAreFinished) {
    ASSERT_EQ(Run("--scene EnemyYard --seed 9 --seconds 18 --script " + kScript + " --report " + (dir / "r.json").string()),
              0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    const engine::Json& events = r["events"];
    auto all = [&](const std::string& what, const std::string& who = "") {
        std::vector<engine::Json> out;
        for (const auto& e : events)
            if (e["what"] == what && (who.empty() || e["detail"]["name"] == who)) out.push_back(e);
        return out;
    };
    // Every enemy event says who, in which state, with what health and where.
    for (const auto& e : events) {
        const std::string what = e["what"];
        if (what.rfind("enemy ", 0) != 0) continue;
        SCOPED_TRACE(what);
        EXPECT_TRUE(e["detail"].contains("state"));
        EXPECT_TRUE(e["detail"].contains("health"));
        EXPECT_EQ(e["detail"]["position"].size(), 3u);
    }

    // Four ask in turn: the first three engage; the fourth takes the slot of the attacker
    // farthest from the player, which is queued at a distance.
    const auto engaged = all("enemy engaged");
    ASSERT_GE(engaged.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(engaged[i]["detail"]["attackers"], static_cast<int>(i + 1));
    const auto queued = all("enemy queued");
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued[0]["frame"], engaged[3]["frame"]);
    EXPECT_NE(queued[0]["detail"]["name"], "Enemy4");
    EXPECT_EQ(engaged[3]["detail"]["name"], "Enemy4");
    EXPECT_EQ(engaged[3]["detail"]["attackers"], 3);

    // Knocked down by the running attack, it lands, slides out for half a second, lies for its
    // (zero) time and stands; IDLE comes after the stand-up time (1.1 s).
    const auto down = all("enemy knocked down", "Enemy1");
    const auto landed = all("enemy landed", "Enemy1");
    const auto up = all("enemy stood up", "Enemy1");
    const auto recovered = all("enemy recovered", "Enemy1");
    ASSERT_FALSE(down.empty());
    ASSERT_FALSE(landed.empty());
    ASSERT_FALSE(up.empty());
    ASSERT_FALSE(recovered.empty());
    EXPECT_EQ(down[0]["detail"]["state"], "KNOCKDOWN");
    EXPECT_EQ(landed[0]["detail"]["state"], "KNOCKDOWNGROUNDED");
    EXPECT_EQ(up[0]["detail"]["state"], "STANDUP");
    EXPECT_NEAR(up[0]["time"].get<double>() - landed[0]["time"].get<double>(), 0.5, 0.05);
    EXPECT_NEAR(recovered[0]["time"].get<double>() - up[0]["time"].get<double>(), 1.1, 0.05);
    EXPECT_EQ(recovered[0]["detail"]["state"], "IDLE");
    EXPECT_EQ(recovered[0]["detail"]["from"], "STANDUP");

    // An attacker dies; the queued enemy is promoted in that same frame.
    const auto died = all("enemy died");
    const auto promoted = all("enemy promoted");
    ASSERT_FALSE(died.empty());
    ASSERT_FALSE(promoted.empty());
    EXPECT_EQ(died[0]["detail"]["health"], 0);
    EXPECT_EQ(died[0]["detail"]["state"], "DEATH");
    EXPECT_EQ(promoted[0]["frame"], died[0]["frame"]);
    EXPECT_EQ(promoted[0]["detail"]["attackers"], 3);

    // Wandering between combos: three seconds backing off, then two of strafing.
    const std::string wanderer = all("enemy wandered")[0]["detail"]["name"];
    const auto back = all("enemy backed off", wanderer);
    const auto strafe = all("enemy strafed", wanderer);
    const auto wandered = all("enemy wandered", wanderer);
    ASSERT_FALSE(back.empty());
    ASSERT_FALSE(strafe.empty());
    ASSERT_FALSE(wandered.empty());
    EXPECT_NEAR(strafe[0]["time"].get<double>() - back[0]["time"].get<double>(), 3.0, 0.05);
    EXPECT_NEAR(wandered[0]["time"].get<double>() - strafe[0]["time"].get<double>(), 2.0, 0.05);

    // A combo plays its hits in order, each no sooner than the previous one's duration, and
    // the first comes only once the combo interval (6 s) has passed on the game clock.
    const auto attacks = all("enemy attacked", all("enemy attacked")[0]["detail"]["name"]);
    ASSERT_GE(attacks.size(), 3u);
    EXPECT_GE(attacks[0]["time"].get<double>(), 6.0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(attacks[i]["detail"]["hit"], static_cast<int>(i));
        EXPECT_EQ(attacks[i]["detail"]["state"], "ATTACK");
        if (i > 0) {
            EXPECT_GE(attacks[i]["time"].get<double>() - attacks[i - 1]["time"].get<double>(),
                      attacks[i - 1]["detail"]["duration"].get<double>() - 1e-3);
        }
    }

    // The stealth finish: slow motion, the enemy 1.6 m in front of the player, then its death.
    ASSERT_FALSE(all("stealth started").empty());
    const std::string finishedOne = all("stealth started")[0]["detail"]["name"];
    const auto stealth = all("stealth started", finishedOne);
    const auto placed = all("enemy placed", finishedOne);
    const auto finished = all("enemy died", finishedOne);
    ASSERT_EQ(stealth.size(), 1u);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(stealth[0]["detail"]["state"], "DEATH");
    EXPECT_LT(placed[0]["detail"]["timeScale"].get<double>(), 1.0);
    EXPECT_NEAR(placed[0]["detail"]["fromPlayer"].get<double>(), 1.6, 1e-3);
    EXPECT_NEAR(placed[0]["detail"]["ahead"].get<double>(), 1.6, 1e-3);
    EXPECT_EQ(finished[0]["detail"]["byStealth"], true);
    EXPECT_EQ(finished[0]["detail"]["health"], 0);
    EXPECT_GT(finished[0]["time"].get<double>(), placed[0]["time"].get<double>());
}
