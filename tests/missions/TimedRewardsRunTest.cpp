// The real executable in the opening level: a timed reward that is due is claimed from the
// HUD's Gift button by taps, pays coins and starts its countdown again.
#include "SkylineRun.hpp"

#include "missions/DailyRewards.hpp"

#include <map>

namespace {

using TimedRewardsRunTest = SkylineRunTest;

TEST_F(TimedRewardsRunTest, ADueTimedRewardIsClaimedByTapsAndTheCountdownStartsAgain) {
    {
        // The last countdown began an hour and a bit ago.
        engine::PrefStore store;
        ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
        store.SetString("TimedRewardsTime", Pellucan::FormatRoundTrip(Pellucan::DailyRewardsCore::LocalClock() - 3700));
        store.Flush();
        store.Close();
    }
    const std::string script = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/timed.json");
    const int code = Run("--scene GamePlay --seconds 10 --script " + script + " --report " + (dir / "r.json").string());
    ASSERT_EQ(code, 0) << Output();

    auto r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0) << Output();
    EXPECT_EQ(r["scriptFailedSteps"], 0) << Output();
    std::map<std::string, std::vector<engine::Json>> ev;
    for (const auto& e : r["events"]) ev[e["what"].get<std::string>()].push_back(e["detail"]);

    ASSERT_EQ(ev["timed reward ready"].size(), 1u);
    ASSERT_EQ(ev["timed rewards shown"].size(), 2u);
    EXPECT_EQ(ev["timed rewards shown"][0]["canClaim"], true);
    // One claim: the second tap on Claim, with the countdown running again, pays nothing.
    ASSERT_EQ(ev["timed reward claimed"].size(), 1u);
    const auto& claim = ev["timed reward claimed"][0];
    const int coins = claim["coins"].get<int>();
    EXPECT_TRUE(coins == 100 || coins == 250 || coins == 500) << coins;
    EXPECT_NEAR(claim["next"].get<double>(), 3600, 1.0);
    EXPECT_EQ(ev["timed rewards shown"][1]["canClaim"], false);
    EXPECT_GT(ev["timed rewards shown"][1]["left"].get<double>(), 3590);
}

}  // namespace
