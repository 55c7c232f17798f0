// The real executable, headless, in the open world of a level-1 save: the report names the
// generated city and what it holds.
#include "SkylineRun.hpp"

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
}
