// Runs the real executable headless, as a player's machine would.
#include "engine/Json.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

static engine::Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return engine::Json::parse(ss.str());
}

class RunTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyline-run-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    int Run(const std::string& args) {
        std::string cmd = std::string(SKYLINE_EXE) + " --headless --data-dir " + (dir / "data").string() + " " +
                          args + " > " + (dir / "out.txt").string() + " 2>&1";
        return std::system(cmd.c_str());
    }
};

TEST_F(RunTest, TenSecondsHeadlessWriteAReport) {
    ASSERT_EQ(Run("--seconds 10 --report " + (dir / "r.json").string()), 0);
    auto r = ReadJson(dir / "r.json");
    EXPECT_EQ(r["frames"], 600);
    EXPECT_NEAR(r["gameTime"].get<double>(), 10.0, 1e-6);
    EXPECT_EQ(r["errors"], 0);
    EXPECT_TRUE(r.contains("scene") && r.contains("objectCount") && r.contains("game"));
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite"));
}

TEST_F(RunTest, BadArgumentsAndScriptsFailClearly) {
    EXPECT_NE(Run("--frames -3"), 0);
    EXPECT_NE(Run("--scene NoSuchScene --frames 1"), 0);
    std::ofstream(dir / "bad.json") << "{\"steps\": [{\"at\": 1}]}";
    EXPECT_NE(Run("--frames 1 --script " + (dir / "bad.json").string()), 0);
    std::ofstream(dir / "good.json") << "{\"steps\": [{\"at\": 0.5, \"press\": \"Jump\"}]}";
    EXPECT_EQ(Run("--frames 60 --script " + (dir / "good.json").string()), 0);
}
