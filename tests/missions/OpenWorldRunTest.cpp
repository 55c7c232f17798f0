// The real executable, headless, in the open world of a level-1 save: the report names the
// generated city and what it holds, and the free-roam task's start measures the city's walkable
// area for the game state.
#include "SkylineRun.hpp"

#include <cmath>

using OpenWorldRunTest = SkylineRunTest;

TEST_F(OpenWorldRunTest, ThirtySecondsInTheCityReportItsContents) {
    SaveInts({{"CurrentLevel", 1}, {"LevelUnlocked", 2}});
    ASSERT_EQ(Run("--seconds 30 --report " + (dir / "r.json").string()), 0);
    auto r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    const auto& c = r["game"]["levelContents"];
    ASSERT_TRUE(c.is_object()) << r["game"].dump(1);
    EXPECT_EQ(c["level"], "GenericLevel");
    struct {
        const char* key;
        int atLeast;
    } figures[] = {{"blocks", 60}, {"buildings", 250}, {"laneNodes", 500},
                   {"junctions", 64}, {"walkwayNodes", 400}, {"parkingSpots", 60}};
    for (auto& f : figures) EXPECT_GE(c[f.key].get<int>(), f.atLeast) << f.key;

    // Measured once, as free roam starts: about 1 km square, the streets at the bottom.
    const engine::Json* measured = nullptr;
    int measures = 0;
    for (const auto& e : r["events"]) {
        if (e["what"] != "environment measured") continue;
        ++measures;
        measured = &e;
    }
    ASSERT_EQ(measures, 1);
    const engine::Json& m = (*measured)["detail"];
    EXPECT_EQ(m["environment"], "City");
    const double spanX = m["max"][0].get<double>() - m["min"][0].get<double>();
    const double spanY = m["max"][1].get<double>() - m["min"][1].get<double>();
    const double spanZ = m["max"][2].get<double>() - m["min"][2].get<double>();
    EXPECT_GT(spanX, 900.0);
    EXPECT_LT(spanX, 1100.0);
    EXPECT_GT(spanZ, 900.0);
    EXPECT_LT(spanZ, 1100.0);
    EXPECT_LT(m["min"][1].get<double>(), 0.2);
    EXPECT_NEAR(m["size"].get<double>(), std::sqrt(spanX * spanX + spanY * spanY + spanZ * spanZ), 0.01);
    bool roamStartedThen = false;
    for (const auto& e : r["events"])
        if (e["what"] == "task started" && e["detail"]["task"] == "FreeRoam" && e["frame"] == (*measured)["frame"])
            roamStartedThen = true;
    EXPECT_TRUE(roamStartedThen) << "the measure runs as free roam starts";
}
