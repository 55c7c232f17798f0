// The real executable, headless, in the open-world city, played with keys and taps: the player
// gets into a car and the radio plays; the driving panel's next button steps through the three
// songs and past the last back to the first; a hand-brake turn leaves skid marks (a slip above
// 0.4, the ring of 1024); getting out pauses the radio and keeps its song. On foot, the player
// punches a gadget rider, who leaves a rideable gadget beside the player. A second run on the same
// saved data gets into a car again: the radio remembers its song across the restart. A rider
// finished by a stealth blow while on its gadget lets go of the gadget as the finish starts.
#include "SkylineRun.hpp"
#include "player/RunEvents.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScripts = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/");

std::vector<engine::Json> All(const engine::Json& events, const std::string& what) {
    std::vector<engine::Json> out;
    for (const auto& e : events)
        if (e["what"] == what) out.push_back(e);
    return out;
}

}  // namespace

using VehicleExtrasRunTest = SkylineRunTest;

TEST_F(VehicleExtrasRunTest, RadioSkidMarksAndARideableGadgetThenTheRadioRemembersItsSong) {
    ASSERT_EQ(Run("--seconds 60 --script " + kScripts + "city-vehicle-extras.json --report " + (dir / "r.json").string()), 0)
        << Output();
    const engine::Json r = ReadJson("r.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];

    // The radio: on with the driving panel, then next four times round three songs.
    std::vector<int> songs;
    for (const auto& e : All(events, "radio played")) songs.push_back(e["detail"]["index"].get<int>());
    ASSERT_GE(songs.size(), 5u);
    const std::vector<int> pressed(songs.end() - 4, songs.end());
    EXPECT_EQ(pressed, (std::vector<int>{1, 2, 0, 1})) << "past the last song comes the first";
    EXPECT_FALSE(All(events, "radio paused").empty()) << "paused when the player gets out";

    const std::vector<engine::Json> skids = All(events, "skid marks started");
    ASSERT_FALSE(skids.empty()) << "the hand-brake turn leaves marks";
    for (const auto& s : skids) {
        EXPECT_GT(std::abs(s["detail"]["slip"].get<double>()), 0.4);
        EXPECT_EQ(s["detail"]["ring"].get<int>(), 1024);
    }

    const std::vector<engine::Json> left = All(events, "rideable left");
    ASSERT_EQ(left.size(), 1u) << "the punched gadget rider leaves its gadget";
    const engine::Json& at = left[0]["detail"]["position"];
    EXPECT_NEAR(at[0].get<double>(), 12.5, 6.0);
    EXPECT_NEAR(at[2].get<double>(), 38.0, 6.0) << "beside the player";

    ASSERT_EQ(Run("--seconds 20 --script " + kScripts + "city-radio-restart.json --report " + (dir / "r2.json").string()), 0)
        << Output();
    const engine::Json r2 = ReadJson("r2.json");
    const std::vector<engine::Json> again = All(r2["events"], "radio played");
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front()["detail"]["index"].get<int>(), 1) << "the song remembered across the restart";
}

TEST_F(VehicleExtrasRunTest, AStealthFinishLetsGoOfTheRiddenGadget) {
    // One punch on a rider left with 1 health; seed 7 draws the finish for that killing blow.
    ASSERT_EQ(Run("--seconds 8 --seed 7 --script " + kScripts + "city-gadget-finish.json --report " +
                  (dir / "r.json").string()),
              0)
        << Output();
    const engine::Json r = ReadJson("r.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];
    const std::vector<engine::Json> finish = All(events, "stealth started");
    const std::vector<engine::Json> letGo = All(events, "gadget let go");
    ASSERT_EQ(finish.size(), 1u);
    ASSERT_EQ(letGo.size(), 1u);
    EXPECT_EQ(letGo[0]["frame"], finish[0]["frame"]) << "let go as the finish starts";
    EXPECT_EQ(letGo[0]["detail"]["name"], "Rider");
    EXPECT_NE(letGo[0]["detail"]["gadget"], "none") << "it was riding one";
    const std::vector<engine::Json> died = All(events, "character died");
    ASSERT_EQ(died.size(), 1u);
    EXPECT_EQ(died[0]["detail"]["byStealth"], true);
    EXPECT_EQ(died[0]["detail"]["name"], "Rider");
}
