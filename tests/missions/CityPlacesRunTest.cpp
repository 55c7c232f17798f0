// The real executable, headless, in the open-world city, played by walking and taps: a building
// for sale is bought with exactly its price, its rent is collected in person an hour later, and
// three days after the purchase its value has grown fourfold (by the buildings' clock the test
// sets with SKYLINE_RENT_CLOCK, on the same saved data); the pub is entered and left behind a
// fade, with the radio on inside.
#include "SkylineRun.hpp"
#include "player/RunEvents.hpp"

#include <cstdlib>
#include <string>

namespace {

const std::string kScripts = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/");
constexpr long long kBought = 1798365600;  // 2026-12-27 10:00 UTC
// Corner Flats, the building for sale in the north of the city: its door and prices.
constexpr double kDoorX = 158.85, kDoorZ = 377.97;
constexpr int kPrice = 20000, kResale = 15000, kRentAnHour = 40;

class CityPlacesRunTest : public SkylineRunTest {
protected:
    void TearDown() override {
        unsetenv("SKYLINE_RENT_CLOCK");
        SkylineRunTest::TearDown();
    }
    // One run of `script` with the buildings' clock at `clock`; its report.
    engine::Json RunAt(long long clock, const std::string& script, const std::string& report) {
        setenv("SKYLINE_RENT_CLOCK", std::to_string(clock).c_str(), 1);
        EXPECT_EQ(Run("--seconds 16 --script " + kScripts + script + " --report " + (dir / report).string()), 0) << Output();
        engine::Json r = ReadJson(report);
        ExpectCleanCityRun(r);
        return r;
    }
    // Standing on the mat in front of the door.
    static void ExpectAtTheDoor(const engine::Json& detail) {
        const engine::Json& at = detail["position"];
        EXPECT_NEAR(at[0].get<double>(), kDoorX, 3.0);
        EXPECT_GT(at[2].get<double>(), kDoorZ - 5.5);
        EXPECT_LT(at[2].get<double>(), kDoorZ);
    }
};

TEST_F(CityPlacesRunTest, BoughtWithExactlyItsPriceRentCollectedInPersonAndFourfoldThreeDaysOn) {
    // Bought: the panels open at the door with the for-sale prices; 20000 coins buy it, 0 are left.
    {
        const engine::Json r = RunAt(kBought, "city-building-buy.json", "buy.json");
        const auto stages = FindInOrder(r["events"], {{"building panels shown"}, {"building bought"}});
        ASSERT_EQ(stages.size(), 2u);
        const engine::Json& shown = stages[0]["detail"];
        EXPECT_EQ(shown["building"], "Corner Flats0");
        EXPECT_EQ(shown["panel"], "buy");
        EXPECT_EQ(shown["owned"], false);
        EXPECT_EQ(shown["coins"], kPrice);
        ExpectAtTheDoor(shown);
        const engine::Json& bought = stages[1]["detail"];
        EXPECT_EQ(bought["price"], kPrice);
        EXPECT_EQ(bought["coins"], 0);
        EXPECT_EQ(bought["owned"], true);
        EXPECT_EQ(bought["rent"], 0);
        EXPECT_FLOAT_EQ(bought["multiplier"].get<float>(), 1.f);
        ExpectAtTheDoor(bought);
    }
    // An hour later: the rent due, m = 1 + 1/24 of 40 an hour, paid into the wallet in person.
    {
        const engine::Json r = RunAt(kBought + 3600, "city-building-visit.json", "hour.json");
        const auto stages = FindInOrder(r["events"], {{"building panels shown"}, {"building sale offered"}, {"rent collected"}});
        ASSERT_EQ(stages.size(), 3u);
        const int due = static_cast<int>((1.f + 1.f / 24.f) * (kRentAnHour / 3600.0 * 3600));
        EXPECT_EQ(stages[0]["detail"]["panel"], "rent due");
        EXPECT_EQ(stages[0]["detail"]["rent"], due);
        EXPECT_EQ(stages[2]["detail"]["collected"], due);
        EXPECT_EQ(stages[2]["detail"]["coins"], due);
        EXPECT_EQ(stages[2]["detail"]["rent"], 0);
        ExpectAtTheDoor(stages[2]["detail"]);
    }
    // Three days after the purchase: m = 4, so the building sells for four times its resale
    // price, and the rent since the last collection accrues at four times the rate.
    {
        const engine::Json r = RunAt(kBought + 3 * 86400, "city-building-visit.json", "days.json");
        const auto stages = FindInOrder(r["events"], {{"building panels shown"}, {"building sale offered"}, {"rent collected"}});
        ASSERT_EQ(stages.size(), 3u);
        const engine::Json& offer = stages[1]["detail"];
        EXPECT_FLOAT_EQ(offer["multiplier"].get<float>(), 4.f);
        EXPECT_EQ(offer["panel"], "sale");
        EXPECT_EQ(offer["resale"], 4 * kResale);
        const int due = 4 * kRentAnHour * (3 * 24 - 1);
        const int before = static_cast<int>((1.f + 1.f / 24.f) * kRentAnHour);
        EXPECT_EQ(stages[2]["detail"]["collected"], due);
        EXPECT_EQ(stages[2]["detail"]["coins"], before + due);
        EXPECT_EQ(stages[2]["detail"]["owned"], true);
    }
}

TEST_F(CityPlacesRunTest, ThePubIsEnteredAndLeftBehindAFadeWithTheRadioOnInside) {
    ASSERT_EQ(Run("--seconds 25 --script " + kScripts + "city-pub.json --report " + (dir / "pub.json").string()), 0) << Output();
    const engine::Json r = ReadJson("pub.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];
    const auto stages = FindInOrder(events, {{"pub entering"}, {"pub entered"}, {"pub leaving"}, {"pub left"}});
    ASSERT_EQ(stages.size(), 4u);
    const engine::Json &entering = stages[0]["detail"], &entered = stages[1]["detail"], &leaving = stages[2]["detail"],
                       &left = stages[3]["detail"];
    // Marked inside at once, with the radio on; the room shows and the player stands in it only
    // once the screen is black, a real 1.5 s later.
    EXPECT_EQ(entering["inside"], true);
    EXPECT_EQ(entering["shown"], false);
    EXPECT_EQ(entering["radio"], true);
    EXPECT_EQ(entered["inside"], true);
    EXPECT_EQ(entered["shown"], true);
    EXPECT_EQ(entered["radio"], true);
    EXPECT_LT(entered["position"][1].get<double>(), -30.0) << "in the room below the street";
    EXPECT_EQ(AllEvents(events, "radio played").size() + AllEvents(events, "radio resumed").size(), 1u);
    EXPECT_GT(stages[1]["frame"].get<int>(), stages[0]["frame"].get<int>() + 60);
    // Both fades end on the loading background's continue button.
    EXPECT_EQ(AllEvents(events, "loading continue shown").size(), 2u);
    // Leaving: outside at once, the radio off; the room goes and he stands at the door outside.
    EXPECT_EQ(leaving["inside"], false);
    EXPECT_EQ(leaving["radio"], false);
    EXPECT_EQ(left["inside"], false);
    EXPECT_EQ(left["shown"], false);
    EXPECT_GT(left["position"][1].get<double>(), 0.0);
    EXPECT_NEAR(left["position"][0].get<double>(), -448.61, 1.0);
    EXPECT_NEAR(left["position"][2].get<double>(), 250.75, 1.0);
    EXPECT_GT(stages[3]["frame"].get<int>(), stages[2]["frame"].get<int>() + 60);
}

}  // namespace
