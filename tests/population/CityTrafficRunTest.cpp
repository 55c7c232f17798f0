// The real executable, headless, in the open-world city (a level-1 save): twenty traffic cars
// set down on the lanes around the middle crossing (the script's "spawn" steps; each joins the
// lane it faces) drive for five minutes of game time on the car physics. The cars are culled
// as designed when far and unseen; a camera high over the city watches them all, so none is.
// They pass junctions by their ways, stop at red and amber lights that cycle near the player
// (those beyond its radius stand still, and cars wait at them), never lose their lane targets
// and never lock; the report counts it all.
#include "SkylineRun.hpp"

#include <set>
#include <string>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-traffic.json");

}  // namespace

using CityTrafficRunTest = SkylineRunTest;

TEST_F(CityTrafficRunTest, TwentyCarsDriveTheLanesForFiveMinutes) {
    ASSERT_EQ(Run("--seed 10 --seconds 302 --script " + kScript + " --report " + (dir / "r.json").string()), 0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["warnings"], 0) << "every car sound has its clip";
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    const engine::Json& traffic = r["game"]["traffic"];
    ASSERT_TRUE(traffic.is_object()) << r["game"].dump(1);
    EXPECT_EQ(traffic["cars"], 20) << "every car still driving at the end";
    EXPECT_EQ(traffic["mostCars"], 20);
    // The twenty, and a pool car the level's own population placed before the run emptied it.
    EXPECT_EQ(traffic["carsPlaced"], 21);
    EXPECT_EQ(traffic["carsRemoved"], 1) << "a car the watch camera sees is never culled";
    EXPECT_EQ(traffic["carsLeftLanes"], 0);
    EXPECT_EQ(traffic["carsLocked"], 0);
    // Cars that drive beyond the lights' radius wait at lights that stand still there, so most
    // of the twenty end up held far out: the passes come in the first minutes.
    EXPECT_GE(traffic["junctionPasses"].get<int>(), 60);
    EXPECT_GE(traffic["lightStops"].get<int>(), 40);
    EXPECT_GE(traffic["mostCarsHeldAtFrozenLights"].get<int>(), 10);
    // No car's centre over a kerb in this run. Over seeds 1 to 14 the twenty cars put 0 to 3
    // centres over a kerb (the designed swerves from what the rays meet within 10 m, turns taken
    // at cruising speed, far cars held down by the wheels' down force).
    EXPECT_EQ(traffic["carsOffLanes"], 0);

    std::set<std::string> cars, junctions, lights;
    int passes = 0, stops = 0;
    for (const engine::Json& e : r["events"]) {
        if (!e.contains("detail") || !e["detail"].is_object()) continue;
        const engine::Json& d = e["detail"];
        if (e["what"] == "junction passed") {
            ++passes;
            cars.insert(d["name"].get<std::string>());
            junctions.insert(d["junction"].get<std::string>());
            EXPECT_NE(d["from"], d["to"]) << "never back the way it came at a crossing with other ways";
            EXPECT_EQ(d["state"], "AI");
            EXPECT_TRUE(d.contains("health") && d.contains("position") && d.contains("speed"));
        } else if (e["what"] == "car stopped at light") {
            ++stops;
            EXPECT_NE(d["light"], "Go");
            EXPECT_TRUE(d["light"] == "Stop" || d["light"] == "Wait") << d.dump();
            lights.insert(d["node"].get<std::string>());
        }
    }
    EXPECT_EQ(passes, traffic["junctionPasses"].get<int>());
    EXPECT_EQ(stops, traffic["lightStops"].get<int>());
    EXPECT_EQ(cars.size(), 20u) << "every car passed junctions";
    EXPECT_GE(junctions.size(), 25u);
    EXPECT_GE(lights.size(), 30u);
}
