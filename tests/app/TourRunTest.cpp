// The tour: the real executable, headless, from a fresh store through the start-up screens into
// the city and along the game's main road, driven only by what a player has (named buttons and
// axes, taps on the screens' buttons). Every stage is read back from the report's events in
// order, so a tour that stops halfway fails at the first stage it never reached; two runs with
// one seed write the same report.
#include "SkylineRun.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <future>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kTour = std::string(SKYLINE_FIXTURES_DIR) + "/../../tools/scripts/tour.json";
// Frames the tour lasts (a frame limit: the loading panels stop the game clock), and the device
// it plays on (the top tier: the full population).
const std::string kTourArgs = "--scene Start --device-memory 12288 --seed 11 --frames 30000";

struct TourStage {
    const char* what;
    std::function<void(const engine::Json& event)> check;  // may be empty
    std::function<bool(const engine::Json& event)> match;  // which events of that name count; may be empty
};

double Planar(const engine::Json& v) { return std::hypot(v[0].get<double>(), v[2].get<double>()); }

// Each stage is looked for after the one before it; the events found, one per stage.
std::vector<engine::Json> Walk(const engine::Json& events, const std::vector<TourStage>& stages) {
    std::vector<engine::Json> found;
    size_t at = 0;
    for (const TourStage& s : stages) {
        while (at < events.size() && (events[at]["what"] != s.what || (s.match && !s.match(events[at])))) ++at;
        if (at >= events.size()) {
            ADD_FAILURE() << "the tour stopped before stage " << found.size() << " \"" << s.what << "\"";
            return found;
        }
        SCOPED_TRACE("stage " + std::to_string(found.size()) + " \"" + s.what + "\": " + events[at].dump());
        if (s.check) s.check(events[at]);
        found.push_back(events[at++]);
    }
    return found;
}

// A stage about the player: its unit state, health and where it is.
std::function<void(const engine::Json&)> Player(const char* state, int health) {
    return [state, health](const engine::Json& e) {
        const engine::Json& d = e["detail"];
        EXPECT_EQ(d["name"], "PlayerCharacter");
        EXPECT_EQ(d["state"], state);
        EXPECT_EQ(d["health"], health);
        ASSERT_EQ(d["position"].size(), 3u);
    };
}

// A change of the player's mode: the player state it ends in, and its health then.
std::function<void(const engine::Json&)> Mode(const char* state, int health = 100) {
    return [state, health](const engine::Json& e) {
        EXPECT_EQ(e["detail"]["state"], state);
        EXPECT_EQ(e["detail"]["health"], health);
        ASSERT_EQ(e["detail"]["position"].size(), 3u);
    };
}

// A step of the wanted level: the stars it leaves and the player's kills so far.
std::function<void(const engine::Json&)> Wanted(int stars, int totalKills) {
    return [stars, totalKills](const engine::Json& e) {
        EXPECT_EQ(e["detail"]["stars"], stars);
        EXPECT_EQ(e["detail"]["totalKills"], totalKills);
    };
}

// An event of the opening level's task: the kills counted against its target of three.
std::function<void(const engine::Json&)> Task(int kills) {
    return [kills](const engine::Json& e) {
        EXPECT_EQ(e["detail"]["task"], "FightTask");
        EXPECT_EQ(e["detail"]["enemiesToKill"], 3);
        EXPECT_EQ(e["detail"]["enemiesKilled"], kills);
    };
}

// The events named `what` between two found stages (by frame, both ends included).
std::vector<engine::Json> Between(const engine::Json& events, const char* what, const engine::Json& from,
                                  const engine::Json& to) {
    std::vector<engine::Json> out;
    for (const engine::Json& e : events)
        if (e["what"] == what && e["frame"] >= from["frame"] && e["frame"] <= to["frame"]) out.push_back(e);
    return out;
}

// A gun's step: which gun, and the player holding it (state, health, place).
std::function<void(const engine::Json&)> Gun(const char* gun) {
    return [gun](const engine::Json& e) {
        EXPECT_EQ(e["detail"]["gun"], gun);
        const engine::Json& p = e["detail"]["player"];
        EXPECT_EQ(p["name"], "PlayerCharacter");
        EXPECT_EQ(p["health"], 100);
        ASSERT_EQ(p["position"].size(), 3u);
    };
}

// Events about one named object (its "name", or the "object" a script step moved).
std::function<bool(const engine::Json&)> Of(const char* name) {
    return [name](const engine::Json& e) {
        const engine::Json& d = e["detail"];
        return (d.contains("name") && d["name"] == name) || (d.contains("object") && d["object"] == name);
    };
}

std::function<void(const engine::Json&)> Level(const char* name) {
    return [name](const engine::Json& e) { EXPECT_EQ(e["detail"], name); };
}

// A report without what the clock on the wall puts in it.
engine::Json WithoutWallClock(engine::Json r) {
    for (auto it = r.begin(); it != r.end();)
        it = it.key().rfind("wall", 0) == 0 ? r.erase(it) : std::next(it);
    return r;
}

class TourRunTest : public SkylineRunTest {
protected:
    // One tour in its own data folder (a fresh store); the exit code.
    int Tour(const std::string& name) {
        const fs::path d = dir / name;
        fs::create_directories(d / "data");
        const std::string cmd = "XDG_STATE_HOME=" + (d / "state").string() + " " + SKYLINE_EXE +
                                " --headless --data-dir " + (d / "data").string() + " " + kTourArgs + " --script " +
                                kTour + " --report " + (d / "r.json").string() + " > " + (d / "out.txt").string() +
                                " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(TourRunTest, TheTourPlaysEveryStageInOrderAndTwiceTheSame) {
    // Both tours at once: one seed, two fresh stores.
    auto second = std::async(std::launch::async, [this] { return Tour("b"); });
    ASSERT_EQ(Tour("a"), 0) << ReadText(dir / "a" / "out.txt");
    ASSERT_EQ(second.get(), 0) << ReadText(dir / "b" / "out.txt");
    const engine::Json r = ReadJson("a/r.json");
    EXPECT_EQ(r["errors"], 0) << ReadText(dir / "a" / "out.txt");
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["scene"], "GamePlay");

    const std::vector<TourStage> stages = {
        // Start-up: the consent question of a first launch, the loading screen, the gameplay scene
        // of a fresh store (the opening level, 25,000 coins) at the top device tier.
        {"consent asked", {}},                                                        // 0
        {"consent answered", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["consent"], 1); }},
        {"loading started", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["scene"], "GamePlay"); }},
        {"device tier set", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["tier"], "_12GB"); }},
        {"level loaded", Level("Level0")},                                            // 4
        // The cancel button of the opening level takes the player to the city, set down on its
        // spawn point once the loading screen is tapped away.
        {"mission cancel", {}},                                                       // 5
        {"level loaded", Level("GenericLevel")},
        {"player placed", Player("IDLE", 100)},                                       // 7
        // On foot along the street north of the spawn crossing: a walk, a sprint, a stop.
        {"player walked", Player("IDLE", 100)},                                       // 8
        {"player sprinted", Player("RUN", 100)},
        {"player stopped", Player("IDLE", 100)},                                      // 10
        // The jet pack (the HUD's button and its up control) straight up beside the tall building
        // east of the street, across onto its roof, landing there.
        {"player mode EnableFlyingMode", Mode("Flying")},                             // 11
        {"player flew", Player("IDLE", 100)},
        {"player hovered", Player("IDLE", 100)},                                      // 13
        {"player flew", Player("IDLE", 100)},
        {"player hovered", Player("IDLE", 100)},                                      // 15
        {"player mode DisableFlyingMode", Mode("TPCombatMode")},
        // Off the roof's north edge: the glide down into the lane behind it.
        {"player walked", Player("IDLE", 100)},                                       // 17
        {"glide started", Player("IDLE", 100)},
        {"glider opened", Player("IDLE", 100)},                                       // 19
        {"glide ended", Player("IDLE", 100)},                                         // 20
        // The HUD's web button at the wall ahead, and the climb up it and over its top.
        {"web thrown", Player("IDLE", 100)},
        {"player mode EnableClimbingMode", Mode("WallClimbing")},                      // 22
        {"wall gripped", Player("Climbing", 100)},
        {"wall top reached", Player("Climbing", 100)},                                // 24
        {"wall topped", Player("Climbing", 100)},
        {"player mode DisableClimbingMode", Mode("TPCombatMode")},                     // 26
        {"player walked", Player("IDLE", 100)},                                       // 27
        // On that roof the HUD's guns button: the free machine gun loads, fires and goes away.
        {"player mode EnableShootingMode", Mode("TPShootingMode")},
        {"gun reloaded", Gun("MachineGun")},                                          // 29
        {"shot fired", Gun("MachineGun")},
        {"player mode DisableShootingMode", Mode("TPCombatMode")},                     // 31
        // The weapon wheel's two-handed gun on the same roof: three gangsters (the script's
        // fixtures) come up it and go down to the machine gun, the third kill a wanted star.
        {"weapon wheel chose", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["slot"], 2); }},  // 32
        {"player mode EnableShootingMode", Mode("TPShootingMode")},
        {"kills reported", Wanted(0, 1)},                                             // 34
        {"kills reported", Wanted(0, 2)},
        {"kills reported", Wanted(0, 3)},                                             // 36
        {"wanted level raised", Wanted(1, 3)},
        // Off the roof's west edge onto the sidewalk, across the road to the parked car (a
        // fixture: the city parks none yet), in, and south to the light of the next crossing.
        {"player mode DisableShootingMode", {}},                                      // 38
        {"player walked", {}},
        {"player stopped", {}},                                                       // 40
        {"object arrived", {}, Of("PlayerCharacter")},
        {"car boarding", {}, Of("ParkedCar")},                                        // 42
        {"car entered", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["player"]["mode"], "Driving"); },
         Of("ParkedCar")},
        // The light holds the car as it rolls up to it; the drive ends once it stands.
        {"car stopped at light", [](const engine::Json& e) {                          // 44
             EXPECT_EQ(e["detail"]["junction"], "Junction4_5");
             EXPECT_NE(e["detail"]["light"], "Go");
         }, Of("ParkedCar")},
        {"object arrived", {}, Of("ParkedCar")},
        // Waiting at the red light the star goes, a quiet minute after the third kill.
        {"wanted level lowered", Wanted(0, 3)},                                       // 46
        {"light changed", {}, [](const engine::Json& e) {
             return e["detail"]["junction"] == "Junction4_5" && e["detail"]["way"] == 1 && e["detail"]["light"] == "Go";
         }},
        // On green through that crossing and the next, two blocks, to the park; out, and on foot
        // into the deep water there: drowned, and the scene starts again.
        {"object arrived", {}, Of("ParkedCar")},                                      // 48
        {"car left", {}, Of("ParkedCar")},
        {"object arrived", {}, Of("PlayerCharacter")},                                // 50
        {"player died", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["health"], 0); }},
        {"player drowned", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["water"], "DeepWater"); }},  // 52
        {"scene restart", {}},
        // The restart is a launch of a store still at the opening level: its street fight.
        {"level loaded", Level("Level0")},                                            // 54
        {"task started", Task(0)},
        {"blow blocked", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["state"], "DEFEND"); }},  // 56
        {"task counted", Task(1)},
        {"task counted", Task(2)},                                                    // 58
        {"task counted", Task(3)},
        {"task completed", Task(3)},                                                  // 60
        {"level passed", [](const engine::Json& e) {
             EXPECT_EQ(e["detail"]["currentLevel"], 1);
             EXPECT_EQ(e["detail"]["levelUnlocked"], 2);
             EXPECT_EQ(e["detail"]["reward"], 25000);
         }},
        // Level 1: the city again, the reward paid once the mission-passed text goes, and the
        // mission call rings: accepted, hung up, the mission level loads.
        {"level loaded", Level("GenericLevel")},                                      // 62
        {"player placed", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["level"], "GenericLevel"); }},
        {"coins added", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["coins"], 50000); }},  // 64
        {"call ringing", {}},
        {"call accepted", {}},                                                        // 66
        {"call ended", {}},
        {"mission start", [](const engine::Json& e) { EXPECT_EQ(e["detail"], 1); }},  // 68
        {"level loaded", Level("Level1")},
        {"player placed", [](const engine::Json& e) { EXPECT_EQ(e["detail"]["level"], "Level1"); }},  // 70
    };
    const std::vector<engine::Json> found = Walk(r["events"], stages);
    ASSERT_EQ(found.size(), stages.size());
    auto position = [&](size_t i) { return found[i]["detail"]["position"]; };
    auto velocity = [&](size_t i) { return found[i]["detail"]["velocity"]; };

    // The city's spawn point on the sidewalk at the middle crossing, not wherever the player fell to.
    EXPECT_NEAR(position(7)[0].get<double>(), 11.0, 0.01);
    EXPECT_NEAR(position(7)[1].get<double>(), 0.15, 0.01);
    EXPECT_NEAR(position(7)[2].get<double>(), 11.0, 0.01);
    // Walking at 2.75 m/s, sprinting, then standing on the sidewalk (0.15 m) tens of metres north.
    EXPECT_NEAR(Planar(velocity(8)), 2.75, 0.01);
    EXPECT_GT(position(10)[2].get<double>() - position(8)[2].get<double>(), 30.0);
    EXPECT_NEAR(position(10)[0].get<double>(), 11.0, 0.5);
    EXPECT_NEAR(position(10)[1].get<double>(), 0.15, 0.02);

    // Up at 8 m/s to 48 m, 8 m/s east to over the roof (x 17.3 to 42, 41.6 m up), down onto it.
    EXPECT_NEAR(velocity(12)[1].get<double>(), 8.0, 1e-3);
    EXPECT_GT(position(13)[1].get<double>(), 45.0);
    EXPECT_NEAR(velocity(14)[0].get<double>(), 8.0, 1e-3);
    EXPECT_GT(position(15)[0].get<double>(), 20.0);
    EXPECT_LT(position(15)[0].get<double>(), 40.0);
    EXPECT_NEAR(position(17)[1].get<double>(), 41.6, 0.1);
    // The glide starts at the roof's edge (z 64.2) and ends on the ground of the lane.
    EXPECT_GT(position(18)[1].get<double>(), 40.0);
    EXPECT_NEAR(position(18)[2].get<double>(), 64.5, 0.5);
    EXPECT_EQ(found[18]["detail"]["gliding"], true);
    EXPECT_LT(position(20)[1].get<double>(), 0.5);
    EXPECT_EQ(found[20]["detail"]["gliding"], false);

    // The web hits the south wall of the next building (z 69.2, 38.4 m high) from the lane;
    // the climb goes up it and the player walks on its roof.
    EXPECT_EQ(found[21]["detail"]["tag"], "Wall");
    EXPECT_NEAR(found[21]["detail"]["point"][2].get<double>(), 69.235, 0.01);
    EXPECT_LT(position(23)[1].get<double>(), 2.0);
    EXPECT_GT(position(24)[1].get<double>(), 35.0);
    EXPECT_NEAR(position(27)[1].get<double>(), 38.56, 0.1);
    EXPECT_GT(position(27)[2].get<double>(), 69.2);
    EXPECT_EQ(found[29]["detail"]["clip"], 20);
    EXPECT_EQ(found[30]["detail"]["clip"], 19);
    EXPECT_NEAR(found[30]["detail"]["player"]["position"][1].get<double>(), 38.56, 0.1);

    const engine::Json& events = r["events"];
    // The restart pauses the radio as it starts, on foot and no longer wanted.
    const std::vector<engine::Json> radioAtRestart = Between(events, "radio paused", found[53], found[53]);
    ASSERT_EQ(radioAtRestart.size(), 1u);
    EXPECT_EQ(radioAtRestart[0]["detail"]["stars"], 0);
    // Off the roof onto the sidewalk between the road (x up to 7) and the building (x 16.4).
    EXPECT_LT(position(40)[1].get<double>(), 0.5);
    EXPECT_GT(position(40)[0].get<double>(), 7.0);
    EXPECT_LT(position(40)[0].get<double>(), 16.4);
    // The door on the road side of the car parked facing south at x -7.6, z 152.
    EXPECT_NEAR(position(41)[0].get<double>(), -6.0, 0.5);
    EXPECT_NEAR(position(41)[2].get<double>(), 151.8, 0.5);
    // Stopped before the crossing at z 120 (its light's node is at z 140), not in it.
    EXPECT_GT(position(44)[2].get<double>(), 138.0);
    EXPECT_GE(found[46]["time"].get<double>() - found[36]["time"].get<double>(), 60.0);
    // Standing still at the red light: every report of the car until it turns green is there.
    for (const engine::Json& e : Between(events, "car driven", found[44], found[47]))
        EXPECT_GT(e["detail"]["position"][2].get<double>(), 138.0) << e.dump();
    // Two blocks south on the southbound lane, through the crossings at z 120 and 0 on green:
    // the light of each crossing's north way was Go when the car passed its node.
    EXPECT_LT(position(48)[2].get<double>(), -50.0);
    EXPECT_NEAR(position(48)[0].get<double>(), -6.5, 1.0);
    EXPECT_GT(position(44)[2].get<double>() - position(48)[2].get<double>(), 190.0);
    struct Crossing {
        const char* junction;
        double nodeZ;
    };
    for (const Crossing& c : {Crossing{"Junction4_5", 140.0}, Crossing{"Junction4_4", 20.0}}) {
        SCOPED_TRACE(c.junction);
        engine::Json passed;
        for (const engine::Json& e : Between(events, "car driven", found[47], found[48]))
            if (passed.is_null() && e["detail"]["position"][2].get<double>() < c.nodeZ) passed = e;
        ASSERT_FALSE(passed.is_null());
        std::string light = "none";
        for (const engine::Json& e : events) {
            if (e["frame"] > passed["frame"]) break;
            const engine::Json& d = e["detail"];
            if (e["what"] == "light changed" && d["junction"] == c.junction && d["way"] == 1) light = d["light"];
        }
        EXPECT_EQ(light, "Go");
    }
    // Out at the park, into the deep water (x -75.6 to -40.1, z -77.7 to -40) and down on its bed.
    EXPECT_LT(position(50)[0].get<double>(), -40.0);
    EXPECT_GT(position(50)[2].get<double>(), -77.0);
    EXPECT_LT(position(50)[2].get<double>(), -41.0);
    EXPECT_LT(position(51)[1].get<double>(), -8.0);

    // The street fight: the thugs' first blows blocked, then punches and kicks that land until
    // all three are down; the player leaves it standing.
    std::map<std::string, int> landed;
    for (const engine::Json& e : Between(events, "blow landed", found[55], found[60])) {
        EXPECT_NE(e["detail"]["name"], "PlayerCharacter");
        ++landed[e["detail"]["attack"].get<std::string>()];
    }
    EXPECT_GE(landed["Punch"], 10);
    EXPECT_GE(landed["Kick"], 2);
    std::set<std::string> died;
    for (const engine::Json& e : Between(events, "enemy died", found[55], found[60])) died.insert(e["detail"]["name"]);
    EXPECT_EQ(died, (std::set<std::string>{"Thug1", "Thug2", "Thug3"}));
    // The level's end moves the store on to the city and sets the player down on its spawn point.
    EXPECT_NEAR(position(63)[0].get<double>(), 11.0, 0.01);
    EXPECT_NEAR(position(63)[2].get<double>(), 11.0, 0.01);
    // The call comes 60 to 120 s of game time after the city is back.
    const double ring = found[65]["time"].get<double>() - found[62]["time"].get<double>();
    EXPECT_GE(ring, 60.0);
    EXPECT_LE(ring, 120.0);

    // The end of the tour, as the report's game section has it.
    const engine::Json& game = r["game"];
    EXPECT_EQ(game["loadedLevel"], "Level1");
    EXPECT_EQ(game["coins"], 50000);
    EXPECT_EQ(game["population"]["stars"], 0);
    EXPECT_EQ(game["call"], "ended");
    EXPECT_GT(game["player"]["health"].get<int>(), 0);

    // One seed, one tour: the second report is the first.
    const engine::Json r2 = ReadJson("b/r.json");
    EXPECT_EQ(WithoutWallClock(r), WithoutWallClock(r2));
    if (WithoutWallClock(r) != WithoutWallClock(r2)) {
        const engine::Json& e1 = r["events"];
        const engine::Json& e2 = r2["events"];
        for (size_t i = 0; i < std::min(e1.size(), e2.size()); ++i)
            if (e1[i] != e2[i]) {
                ADD_FAILURE() << "first difference at event " << i << ":\n" << e1[i].dump() << "\n" << e2[i].dump();
                break;
            }
    }
}

}  // namespace
