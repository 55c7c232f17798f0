// The real executable in the opening level: a daily claim unlocks an achievement with its
// pop-up and moves another's progress; the list shows both and the claim button claims one,
// all by taps.
#include "SkylineRun.hpp"

#include <map>

namespace {

using AchievementsRunTest = SkylineRunTest;

TEST_F(AchievementsRunTest, ADailyClaimUnlocksFirstRewardWithItsPopUpAndTheListClaimsIt) {
    const std::string script = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/achievements.json");
    const int code = Run("--scene GamePlay --seconds 12 --script " + script + " --report " + (dir / "r.json").string());
    ASSERT_EQ(code, 0) << Output();

    auto r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0) << Output();
    EXPECT_EQ(r["scriptFailedSteps"], 0) << Output();
    std::map<std::string, std::vector<engine::Json>> ev;
    for (const auto& e : r["events"]) ev[e["what"].get<std::string>()].push_back(e["detail"]);

    ASSERT_EQ(ev["achievements loaded"].size(), 1u);
    EXPECT_EQ(ev["achievements loaded"][0]["count"], 2);
    ASSERT_EQ(ev["daily reward claimed"].size(), 1u);

    // The claim unlocks "First reward" with its pop-up, and "A week of rewards" reads 1 of 7.
    ASSERT_EQ(ev["achievement unlocked"].size(), 1u);
    EXPECT_EQ(ev["achievement unlocked"][0]["id"], 0);
    EXPECT_EQ(ev["achievement unlocked"][0]["header"], "First reward");
    EXPECT_EQ(ev["achievement unlocked"][0]["popup"], true);
    ASSERT_EQ(ev["achievement progress"].size(), 1u);
    EXPECT_EQ(ev["achievement progress"][0]["id"], 1);
    EXPECT_EQ(ev["achievement progress"][0]["progress"], 1);
    EXPECT_EQ(ev["achievement progress"][0]["target"], 7);

    // Listed with their state and claim state, claimed once, then listed as claimed.
    ASSERT_EQ(ev["achievements shown"].size(), 2u);
    const auto& first = ev["achievements shown"][0]["rows"];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["header"], "First reward");
    EXPECT_EQ(first[0]["state"], "unlocked");
    EXPECT_EQ(first[0]["reward"], "100");
    EXPECT_EQ(first[0]["claimable"], true);
    EXPECT_EQ(first[1]["header"], "A week of rewards");
    EXPECT_EQ(first[1]["state"], "locked 1/7");
    EXPECT_EQ(first[1]["claimable"], false);
    ASSERT_EQ(ev["achievement claimed"].size(), 1u);
    EXPECT_EQ(ev["achievement claimed"][0]["id"], 0);
    const auto& second = ev["achievements shown"][1]["rows"];
    EXPECT_EQ(second[0]["state"], "unlocked");
    EXPECT_EQ(second[0]["claimable"], false);
}

}  // namespace
