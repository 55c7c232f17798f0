// Runs the real executable headless, as a player's machine would.
#include "SkylineRun.hpp"

namespace fs = std::filesystem;

using RunTest = SkylineRunTest;

TEST_F(RunTest, TenSecondsHeadlessWriteAReport) {
    ASSERT_EQ(Run("--seconds 10 --report " + (dir / "r.json").string()), 0);
    auto r = ReadJson("r.json");
    EXPECT_EQ(r["frames"], 600);
    EXPECT_NEAR(r["gameTime"].get<double>(), 10.0, 1e-6);
    EXPECT_EQ(r["errors"], 0);
    EXPECT_TRUE(r.contains("scene") && r.contains("objectCount") && r.contains("game"));
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite"));
}

TEST_F(RunTest, BadArgumentsAndScriptsFailClearly) {
    EXPECT_NE(Run("--frames -3"), 0);
    EXPECT_NE(Run("--scene NoSuchScene --frames 1"), 0);
    EXPECT_NE(Run("--frames 1 --script " + WriteFile("bad.json", R"({"steps": [{"at": 1}]})")), 0);
    EXPECT_EQ(Run("--frames 60 --script " + WriteFile("good.json", R"({"steps": [{"at": 0.5, "press": "Jump"}]})")), 0);
}
