// The real executable against the local ad service: from the first scene into the city at level 1,
// the mission call, and the loading panel's continue tap brings a full-screen ad that the player
// closes with its X (tools/scripts/ads-continue.json).
#include "SkylineRun.hpp"

#include "AdServer.hpp"

#include <cstdlib>

namespace {

using AdsRunTest = SkylineRunTest;

engine::Json ReadReport(const std::filesystem::path& path) {
    std::ifstream in(path);
    return engine::Json::parse(in, nullptr, false);
}

TEST_F(AdsRunTest, TheContinueTapAtLevelOneShowsAFullScreenAdThatThePlayerCloses) {
    adservice::AdServer service(SKYLINE_ADSERVICE_CONTENT);
    ASSERT_TRUE(service.Start("127.0.0.1", 0));
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    const std::string script = std::string(SKYLINE_ADSERVICE_CONTENT "/../../scripts/ads-continue.json");
    const int status = Run("--scene Start --ad-service " + service.address() + " --script " + script +
                           " --seconds 140 --report " + (dir / "r.json").string());
    unsetenv("SKYLINE_REACHABILITY");
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << Output();
    engine::Json r = ReadReport(dir / "r.json");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    const engine::Json& events = r["events"];
    int at = FindEvent(events, 0, "ad switches applied");
    ASSERT_GE(at, 0) << events.dump(1);
    // In order: the mission level, the continue tap's request, the ad on screen with what it paid, its close.
    const char* order[][2] = {{"level loaded", "Level1"},
                              {"interstitial requested", "\"forceAdmob\":true"},
                              {"ad shown", "interstitial"},
                              {"ad paid", "12500"},
                              {"ad closed", "interstitial"}};
    ASSERT_GE(ExpectEventsInOrder(events, order, at), 0);
    // The service was asked for the switch file and the ad with its picture.
    EXPECT_EQ(service.Count("/adswitches"), 1u);
    EXPECT_GE(service.Count("/ad", "interstitial"), 1u);
    EXPECT_GE(service.Count("/pictures"), 1u);
    service.Stop();
}

}  // namespace
