// The real executable, headless, in the open-world city: a car brought down to 20 % smokes and,
// 4 s later, leaves a car wreck that explodes where it stood; the blast kills a pedestrian
// beside it and destroys the car behind it (which makes its own wreck 4 s later), crediting
// nobody. A star reported meanwhile starts the radio; evading the police pauses it.
#include "SkylineRun.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-wreck.json");

}  // namespace

using VehicleWreckRunTest = SkylineRunTest;

TEST_F(VehicleWreckRunTest, ADestroyedCarsWreckExplodesInTheCityAndTheRadioFollowsTheStars) {
    ASSERT_EQ(Run("--scene GamePlay --seed 1 --seconds 25 --script " + kScript + " --report " + (dir / "r.json").string()),
              0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");

    std::map<std::string, double> wrecked;  // vehicle -> time of its wreck
    std::vector<std::string> exploded, struck;
    double smokedAt = -1, radioPlayedAt = -1, radioPausedAt = -1;
    int kills = 0;
    for (const engine::Json& e : r["events"]) {
        const engine::Json& d = e["detail"];
        const double t = e["time"].get<double>();
        if (e["what"] == "vehicle smoking" && d["name"] == "WreckCar") smokedAt = t;
        if (e["what"] == "vehicle wrecked") wrecked[d["name"].get<std::string>()] = t;
        if (e["what"] == "wreck exploded") exploded.push_back(d["wreck"].get<std::string>());
        if (e["what"] == "wreck struck") struck.push_back(d["target"]["name"].get<std::string>());
        if (e["what"] == "kills reported") kills += d["kills"].get<int>();
        if (e["what"] == "radio played" && radioPlayedAt < 0) radioPlayedAt = t;
        if (e["what"] == "radio paused" && t > 1) radioPausedAt = t;
    }
    ASSERT_GE(smokedAt, 0);
    ASSERT_TRUE(wrecked.count("WreckCar"));
    EXPECT_NEAR(wrecked["WreckCar"] - smokedAt, 4.0, 0.1) << "4 s of game time after heavy damage";
    ASSERT_EQ(exploded.size(), 2u) << "the car's wreck, then the neighbour's";
    for (const std::string& w : exploded) EXPECT_EQ(w.rfind("CarWreck", 0), 0u) << "the car wreck entry: " << w;
    EXPECT_NE(std::find(struck.begin(), struck.end(), "Bystander"), struck.end());
    EXPECT_NE(std::find(struck.begin(), struck.end(), "NeighbourCar"), struck.end());
    EXPECT_TRUE(wrecked.count("NeighbourCar")) << "destroyed by the blast, its own wreck later";
    EXPECT_EQ(kills, 3) << "only the script's report: the blasts credit nobody";
    EXPECT_GT(radioPlayedAt, 0) << "the star started the radio";
    EXPECT_GT(radioPausedAt, radioPlayedAt) << "the stars gone, the radio pauses";
}
