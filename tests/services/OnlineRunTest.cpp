// The real executable against the local ad service and the local collector (tools/scripts/
// online-services.json): the mission call starts level 1, the continue tap brings an ad that pays,
// the phone loses its network and the offline panel freezes the game until it is back. The
// collector then holds the level's start, the ad's events and its revenue, each once.
#include "SkylineRun.hpp"

#include "AdServer.hpp"
#include "CollectorServer.hpp"

#include <cstdlib>

namespace {

using OnlineRunTest = SkylineRunTest;

int64_t CountOf(const engine::Json& summary, const std::string& name) {
    int64_t n = 0;
    for (const auto& e : summary["events"])
        if (e["name"] == name) n += e["count"].get<int64_t>();
    return n;
}

TEST_F(OnlineRunTest, TheLevelTheAdAndItsRevenueReachTheCollectorAndOfflineFreezesTheGame) {
    adservice::AdServer ads(SKYLINE_ADSERVICE_CONTENT);
    ASSERT_TRUE(ads.Start("127.0.0.1", 0));
    collector::CollectorServer collector((dir / "collector.sqlite").string());
    ASSERT_TRUE(collector.Start("127.0.0.1", 0));
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    const std::string script = std::string(SKYLINE_ADSERVICE_CONTENT "/../../scripts/online-services.json");
    const int status = Run("--scene Start --ad-service " + ads.address() + " --collector " + collector.address() +
                           " --script " + script + " --seconds 160 --report " + (dir / "r.json").string());
    unsetenv("SKYLINE_REACHABILITY");
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    const engine::Json& events = r["events"];
    const char* order[][2] = {{"session started", "\"SessionCount\":1"},
                              {"level loaded", "Level1"},
                              {"progression sent", "\"status\":\"Start\""},
                              {"ad paid", "12500"},
                              {"revenue sent", "0.0125"},
                              {"ad closed", "interstitial"},
                              {"network stated", "none"},
                              {"offline panel shown", "\"lastTimeScale\":1"},
                              {"network stated", "lan"},
                              {"offline panel hidden", "\"timeScale\":1"},
                              {"interstitial requested", "\"forceAdmob\":true"}};
    ASSERT_GE(ExpectEventsInOrder(events, order), 0);
    // Frozen behind the panel: no game time passed between shown and hidden.
    const int shown = FindEvent(events, 0, "offline panel shown");
    const int hidden = FindEvent(events, shown, "offline panel hidden");
    EXPECT_NEAR(events[hidden]["time"].get<double>(), events[shown]["time"].get<double>(), 0.05);
    EXPECT_GE(FindEvent(events, 0, "analytics batch accepted"), 0);

    const engine::Json summary = engine::Json::parse(collector.Summary());
    EXPECT_EQ(CountOf(summary, "Start:ModeNo1:EnvironmentNo0:LevelNo0"), 1) << summary.dump(1);
    EXPECT_EQ(CountOf(summary, "admob_interstitial"), 3);
    // Every revenue the game sent (the banners' and the interstitial's) arrived once.
    double sent = 0;
    for (const auto& e : events)
        if (e["what"] == "revenue sent") sent += e["detail"]["value"].get<double>();
    ASSERT_EQ(summary["revenue"].size(), 1u) << summary.dump(1);
    EXPECT_EQ(summary["revenue"][0]["currency"], "USD");
    EXPECT_GT(sent, 0.0125);
    EXPECT_NEAR(summary["revenue"][0]["value"].get<double>(), sent, 1e-7);
    const collector::Counts c = collector.Totals();
    EXPECT_EQ(c.stored, summary["total"].get<int64_t>());
    collector.Stop();
    ads.Stop();
}

}  // namespace
