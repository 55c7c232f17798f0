// The real executable, headless, in the open-world city (a level-1 save): four fighting test
// enemies spawned on a paved plaza of the city ask for attack slots; three engage
// and the fourth takes the slot of the farthest, which waits; the player's running attack knocks
// one down and it stands up after its stand-up time; they strike in combos, back off and strafe
// between them; the first to die frees its slot for the waiting one at that frame's end; a
// killing blow turns into the stealth finish, which places the enemy in front of the player in
// slow motion. Every stage is an event of the report with state, health and place.
#include "RunEvents.hpp"
#include "SkylineRun.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-enemies.json");

}  // namespace

using CityEnemiesRunTest = SkylineRunTest;

TEST_F(CityEnemiesRunTest, EnemiesTakeSlotsFightFallAndAreFinishedOnACityStreet) {
    ASSERT_EQ(Run("--seed 7 --seconds 26 --script " + kScript + " --report " + (dir / "r.json").string()), 0);
    const engine::Json r = ReadJson("r.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];
    auto all = [&](const std::string& what, const std::string& who = "") { return AllEvents(events, what, who); };
    auto time = [](const engine::Json& e) { return e["time"].get<double>(); };

    // Four test fighters, each set up on the plaza (its paving 102 m square around x -180,
    // z -180, 0.15 m up); every enemy event says who, in which state, with what health and where.
    EXPECT_EQ(all("object spawned").size(), 4u);
    // (The city's own people, such as the drivers seated in parked cars, start up too.)
    std::vector<engine::Json> initialised;
    for (const auto& e : all("enemy initialised"))
        if (e["detail"]["name"].get<std::string>().rfind("Enemy", 0) == 0) initialised.push_back(e);
    ASSERT_EQ(initialised.size(), 4u);
    for (const auto& e : initialised) {
        const engine::Json& p = e["detail"]["position"];
        EXPECT_LT(std::abs(p[0].get<double>() + 180.0), 51.0);
        EXPECT_LT(std::abs(p[2].get<double>() + 180.0), 51.0);
        EXPECT_NEAR(p[1].get<double>(), 0.15, 0.05);
    }
    for (const auto& e : events) {
        const std::string what = e["what"];
        if (what.rfind("enemy ", 0) != 0) continue;
        SCOPED_TRACE(what);
        EXPECT_TRUE(e["detail"].contains("state"));
        EXPECT_TRUE(e["detail"].contains("health"));
        EXPECT_EQ(e["detail"]["position"].size(), 3u);
    }

    // The opening in order: three engage, the fourth takes the farthest one's slot and that one
    // waits; the running attack knocks the first down, it lands on the paving, slides out for half
    // a second, lies for its (zero) time and stands; IDLE after the stand-up time (1.1 s).
    const std::vector<RunStage> opening = {
        {"enemy engaged", nullptr, 20, "Enemy1"},        // 0
        {"enemy engaged", nullptr, 20, "Enemy2"},        // 1
        {"enemy engaged", nullptr, 20, "Enemy3"},        // 2
        {"enemy queued", nullptr, 20},                   // 3
        {"enemy engaged", nullptr, 20, "Enemy4"},        // 4
        {"enemy knocked down", "KNOCKDOWN", -1, "Enemy1"},
        {"enemy landed", "KNOCKDOWNGROUNDED", -1, "Enemy1"},  // 6
        {"enemy stood up", "STANDUP", -1, "Enemy1"},     // 7
        {"enemy recovered", "IDLE", -1, "Enemy1"},       // 8
    };
    const auto found = FindInOrder(events, opening);
    ASSERT_EQ(found.size(), opening.size()) << events.dump(1);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(found[i]["detail"]["attackers"], static_cast<int>(i + 1));
    EXPECT_EQ(found[3]["frame"], found[4]["frame"]);
    EXPECT_NE(found[3]["detail"]["name"], "Enemy4");
    EXPECT_EQ(found[4]["detail"]["attackers"], 3);
    // The ground probe finds the paving (0.15 m) from a little above it.
    EXPECT_GT(found[6]["detail"]["position"][1].get<double>(), 0.1);
    EXPECT_LT(found[6]["detail"]["position"][1].get<double>(), 0.5);
    EXPECT_NEAR(time(found[7]) - time(found[6]), 0.5, 0.05);
    EXPECT_NEAR(time(found[8]) - time(found[7]), 1.1, 0.05);
    EXPECT_EQ(found[8]["detail"]["from"], "STANDUP");

    // The first enemy to die frees its slot: the waiting enemy (the last one queued before it) is
    // promoted in that same frame, and three attack again.
    const auto died = all("enemy died");
    ASSERT_FALSE(died.empty());
    EXPECT_EQ(died[0]["detail"]["health"], 0);
    EXPECT_EQ(died[0]["detail"]["state"], "DEATH");
    std::string waiting;
    for (const auto& e : all("enemy queued"))
        if (e["frame"].get<long long>() <= died[0]["frame"].get<long long>()) waiting = e["detail"]["name"];
    const auto promoted = all("enemy promoted");
    ASSERT_FALSE(promoted.empty());
    EXPECT_EQ(promoted[0]["frame"], died[0]["frame"]);
    EXPECT_EQ(promoted[0]["detail"]["name"], waiting);
    EXPECT_EQ(promoted[0]["detail"]["attackers"], 3);

    // Wandering between combos: three seconds backing off, then two of strafing.
    const auto firstWandered = all("enemy wandered");
    ASSERT_FALSE(firstWandered.empty());
    const std::string wanderer = firstWandered[0]["detail"]["name"];
    const auto back = all("enemy backed off", wanderer);
    const auto strafe = all("enemy strafed", wanderer);
    ASSERT_FALSE(back.empty());
    ASSERT_FALSE(strafe.empty());
    EXPECT_NEAR(time(strafe[0]) - time(back[0]), 3.0, 0.05);
    EXPECT_NEAR(time(firstWandered[0]) - time(strafe[0]), 2.0, 0.05);

    // A combo plays its hits in order, each no sooner than the previous one's duration, and the
    // first comes only once the combo interval (6 s) has passed on the game clock.
    const auto anyAttack = all("enemy attacked");
    ASSERT_FALSE(anyAttack.empty());
    const auto attacks = all("enemy attacked", anyAttack[0]["detail"]["name"]);
    ASSERT_GE(attacks.size(), 3u);
    EXPECT_GE(time(attacks[0]), 6.0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(attacks[i]["detail"]["hit"], static_cast<int>(i));
        EXPECT_EQ(attacks[i]["detail"]["state"], "ATTACK");
        if (i > 0) {
            EXPECT_GE(time(attacks[i]) - time(attacks[i - 1]), attacks[i - 1]["detail"]["duration"].get<double>() - 1e-3);
        }
    }

    // The stealth finish: slow motion, the enemy 1.6 m in front of the player, then its death.
    const auto anyStealth = all("stealth started");
    ASSERT_FALSE(anyStealth.empty());
    const std::string finishedOne = anyStealth[0]["detail"]["name"];
    const auto stealth = all("stealth started", finishedOne);
    const auto placed = all("enemy placed", finishedOne);
    const auto finished = all("enemy died", finishedOne);
    ASSERT_EQ(stealth.size(), 1u);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(stealth[0]["detail"]["state"], "DEATH");
    EXPECT_LT(stealth[0]["detail"]["timeScale"].get<double>(), 1.0);
    EXPECT_LT(placed[0]["detail"]["timeScale"].get<double>(), 1.0);
    EXPECT_NEAR(placed[0]["detail"]["fromPlayer"].get<double>(), 1.6, 1e-3);
    EXPECT_NEAR(placed[0]["detail"]["ahead"].get<double>(), 1.6, 1e-3);
    EXPECT_EQ(finished[0]["detail"]["byStealth"], true);
    EXPECT_EQ(finished[0]["detail"]["health"], 0);
    EXPECT_GT(time(finished[0]), time(placed[0]));
}
