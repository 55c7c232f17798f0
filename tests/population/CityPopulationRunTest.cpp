// The real executable, headless, in the open-world city at the top device tier (12 GB): the
// flow caps the population, the spawner fills both pools to the caps and places them around
// the player; kills reported by the script raise the wanted level to five stars, police cars
// come for the player from three stars' worth of kills, and as the player lies low the stars
// fall one a minute. Over ten minutes neither pool outgrows its cap.
#include "SkylineRun.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR) + "/../../tools/scripts/city-population.json";

}  // namespace

using CityPopulationRunTest = SkylineRunTest;

TEST_F(CityPopulationRunTest, PoolsFillToTheTopTiersCapsAndTheWantedLevelRisesAndDecays) {
    ASSERT_EQ(Run("--scene GamePlay --device-memory 12288 --seed 1 --seconds 600 --script " + kScript + " --report " +
                  (dir / "r.json").string()),
              0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    const engine::Json& population = r["game"]["population"];
    ASSERT_TRUE(population.is_object()) << r["game"].dump(1);
    EXPECT_EQ(population["maxHumans"], 15);
    EXPECT_EQ(population["maxVehicles"], 10);
    EXPECT_EQ(population["peakHumansPooled"], 15) << "never past the cap";
    EXPECT_EQ(population["peakVehiclesPooled"], 10);
    EXPECT_EQ(population["peakVehiclesActive"], 10);
    EXPECT_EQ(population["peakHumansActive"], 15);

    int counts = 0, peakStars = 0, lowered = 0, policeCars = 0, placed = 0;
    int lastStars = 0;
    for (const engine::Json& e : r["events"]) {
        const engine::Json& d = e["detail"];
        if (e["what"] == "population counted") {
            ++counts;
            EXPECT_LE(d["humansPooled"].get<int>(), 15);
            EXPECT_LE(d["vehiclesPooled"].get<int>(), 10);
            EXPECT_LE(d["humansActive"].get<int>(), d["humansPooled"].get<int>());
            EXPECT_LE(d["vehiclesActive"].get<int>(), d["vehiclesPooled"].get<int>());
            peakStars = std::max(peakStars, d["stars"].get<int>());
            lastStars = d["stars"].get<int>();
        } else if (e["what"] == "wanted level lowered") {
            ++lowered;
        } else if (e["what"] == "police vehicle placed") {
            ++policeCars;
            EXPECT_GE(d["stars"].get<int>(), 2) << "no police car below two stars";
        } else if (e["what"] == "vehicle placed") {
            ++placed;
            const auto& p = d["position"];
            const double dx = p[0].get<double>() - 12, dz = p[2].get<double>() - 12;
            EXPECT_LT(std::sqrt(dx * dx + dz * dz), 252.0) << "placed in the ring around the player";
        }
    }
    EXPECT_GE(counts, 599) << "a count each second";
    EXPECT_EQ(peakStars, 5);
    EXPECT_EQ(lowered, 5) << "five quiet minutes and more take every star off";
    EXPECT_EQ(lastStars, 0);
    EXPECT_GE(policeCars, 1);
    EXPECT_GE(placed, 10);
    EXPECT_EQ(population["totalKills"], 100);
}
