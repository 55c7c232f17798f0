// The real executable from its first scene: the consent question on a first launch, the
// loading screen into the gameplay scene, the answer read back on the next launch; and runs
// that state the device's memory, each playing its device tier.
#include "SkylineRun.hpp"

#include <string>
#include <vector>

namespace {

using StartUpRunTest = SkylineRunTest;

TEST_F(StartUpRunTest, AFirstLaunchAsksForConsentThenLoadsTheGameplaySceneAtATap) {
    // The continue button shows only once the bar's five seconds are over; the tap follows it.
    const std::string script = WriteFile("start.json", R"({"steps": [
        {"at": 0.5, "tap": "ConsentNoButton"},
        {"at": 0.6, "waitFor": "loading ready", "timeout": 10},
        {"at": 0.7, "tap": "StartTapToContinue"}
    ]})");
    ASSERT_EQ(Run("--scene Start --seconds 8 --script " + script + " --report " + (dir / "r.json").string()), 0)
        << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scene"], "GamePlay");
    ASSERT_EQ(Events(r, "consent asked").size(), 1u);
    const auto answered = Events(r, "consent answered");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0]["detail"]["consent"], 0);
    const auto loading = Events(r, "loading started");
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_GT(loading[0]["frame"].get<int>(), answered[0]["frame"].get<int>()) << "on a later queue drain";
    const auto ready = Events(r, "loading ready");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0]["detail"]["scene"], "GamePlay");
    EXPECT_GE(ready[0]["time"].get<double>() - loading[0]["time"].get<double>(), 4.95)
        << "the continue button waits for the bar's five seconds of game time";
    const auto tier = Events(r, "device tier set");
    ASSERT_EQ(tier.size(), 1u) << "the gameplay scene started";
    EXPECT_GE(tier[0]["time"].get<double>(), ready[0]["time"].get<double>());

    engine::PrefStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(store.GetInt("IsConsentSetted", 0), 1);
    EXPECT_EQ(store.GetInt("ConsentValue", -1), 0) << "the answer as given";
    store.Close();

    // The next launch asks nothing and reads the answer back.
    const std::string again = WriteFile("again.json", R"({"steps": [{"at": 5.5, "tap": "StartTapToContinue"}]})");
    ASSERT_EQ(Run("--scene Start --seconds 7 --script " + again + " --report " + (dir / "r2.json").string()), 0)
        << Output();
    const engine::Json r2 = ReadJson("r2.json");
    EXPECT_EQ(r2["scene"], "GamePlay");
    EXPECT_TRUE(Events(r2, "consent asked").empty());
    const auto read = Events(r2, "consent read");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["detail"]["consent"], 0) << "no stays no";
}

TEST_F(StartUpRunTest, ABoundedRunLeftAtTheConsentScreenStillEnds) {
    // The open consent screen holds game time at 0: the run's seconds are then its frames' real
    // steps. A run that never ended would be cut off by the timeout (exit 124).
    ASSERT_EQ(ExitCode("--scene Start --seconds 3 --report " + (dir / "r.json").string(),
                       std::string("timeout 120 ") + SKYLINE_EXE),
              0)
        << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scene"], "Start");
    EXPECT_EQ(Events(r, "consent asked").size(), 1u);
    EXPECT_EQ(r["gameTime"].get<double>(), 0.0) << "still waiting for the answer";
    EXPECT_EQ(r["frames"], 180) << "three seconds of 1/60 s frames";
}

TEST_F(StartUpRunTest, WithoutATapTheLoadingScreenWaitsWithAFullBar) {
    SaveInts({{"IsConsentSetted", 1}, {"ConsentValue", 1}});
    ASSERT_EQ(Run("--scene Start --seconds 9 --report " + (dir / "r.json").string()), 0) << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["scene"], "Start");
    EXPECT_TRUE(Events(r, "consent asked").empty());
    EXPECT_EQ(Events(r, "consent read")[0]["detail"]["consent"], 1);
    EXPECT_EQ(Events(r, "loading started").size(), 1u);
    EXPECT_EQ(Events(r, "loading ready").size(), 1u) << "the continue button shows and stays";
}

TEST_F(StartUpRunTest, TheContinueButtonIsNotThereBeforeATapCanAct) {
    // Behind the consent question and while the bar runs there is nothing to tap: a tap then is
    // a failed step (exit 3), and the scene stays.
    for (const char* at : {"0.5", "3.0"}) {
        SCOPED_TRACE(at);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        const std::string script = WriteFile("early.json", std::string(R"({"steps": [
            {"at": 1.0, "tap": "ConsentYesButton"}, {"at": )") + at + R"(, "tap": "StartTapToContinue"}]})");
        EXPECT_EQ(ExitCode("--scene Start --seconds 4 --script " + script + " --report " + (dir / "r.json").string()), 3)
            << Output();
        const engine::Json r = ReadJson("r.json");
        EXPECT_EQ(r["scene"], "Start");
        EXPECT_TRUE(Events(r, "loading ready").empty());
    }
}

// The tier of each stated memory, with the resolution (of the headless 1920 x 1080 screen),
// frame rate and the city's population caps it brings.
TEST_F(StartUpRunTest, EachStatedDeviceMemoryPlaysItsTier) {
    struct Case {
        int mb;
        const char* tier;
        int w, h, fps, vehicles, pedestrians;
    } cases[] = {
        {2048, "_2GB", 1344, 756, 30, 3, 6},
        {4096, "_4GB", 1280, 720, 30, 5, 8},
        {12288, "_12GB", 1920, 1080, 60, 10, 15},
    };
    const std::string script = WriteFile("city.json", R"({"prefs": {"CurrentLevel": 1, "LevelUnlocked": 2}, "steps": [
        {"at": 1.0, "call": "InitializePublicValueWRTRam", "object": "GameManagers", "arg": true}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        const std::string report = (dir / (std::string(c.tier) + ".json")).string();
        ASSERT_EQ(Run("--device-memory " + std::to_string(c.mb) + " --seconds 3 --script " + script + " --report " + report),
                  0)
            << Output();
        const engine::Json r = ReadJson(std::string(c.tier) + ".json");
        EXPECT_EQ(r["errors"], 0);
        const auto tier = Events(r, "device tier set");
        ASSERT_EQ(tier.size(), 1u);
        const engine::Json& d = tier[0]["detail"];
        EXPECT_EQ(d["tier"], c.tier);
        EXPECT_EQ(d["memory"], c.mb);
        EXPECT_EQ(d["resolution"][0], c.w);
        EXPECT_EQ(d["resolution"][1], c.h);
        EXPECT_EQ(d["frameRate"], c.fps);
        EXPECT_EQ(d["populationCaps"]["vehicles"], c.vehicles);
        EXPECT_EQ(d["populationCaps"]["pedestrians"], c.pedestrians);
        const auto caps = Events(r, "population capped");
        ASSERT_FALSE(caps.empty()) << "the city is populated by the caps of the tier";
        EXPECT_EQ(caps[0]["detail"]["tier"], c.tier);
        EXPECT_EQ(caps[0]["detail"]["vehicles"], c.vehicles);
        EXPECT_EQ(caps[0]["detail"]["pedestrians"], c.pedestrians);
    }
}

TEST_F(StartUpRunTest, ABadDeviceMemoryIsRefusedOnTheCommandLine) {
    for (const char* bad : {"--device-memory 0", "--device-memory lots", "--device-memory=-5", "--device-memory"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ExitCode(std::string(bad) + " --frames 1"), 1);
        EXPECT_NE(Output().find("--device-memory"), std::string::npos);
    }
}

}  // namespace
