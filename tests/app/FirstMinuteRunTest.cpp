// The first minute of a new player, by what a player can do: a fresh store lands in the opening
// fight in a street of the city, the touch stick stays away from a keyboard and mouse until a
// finger touches the screen (or the setting asks for it), and the quit key opens the pause menu,
// whose quit entry ends the game cleanly.
#include "SkylineRun.hpp"

#include <string>
#include <vector>

namespace {

using FirstMinuteRunTest = SkylineRunTest;

TEST_F(FirstMinuteRunTest, AFreshStorePlaysTheOpeningFightInAStreetOfTheCity) {
    ASSERT_EQ(Run("--seconds 2 --report " + (dir / "r.json").string()), 0) << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "Level0");
    // The city's streets, blocks and buildings stand around it: hundreds of objects, not a plane.
    EXPECT_GT(r["objectCount"].get<int>(), 1000) << r.dump();
    // In the middle crossing, standing on the street, not fallen through it.
    const auto& at = r["game"]["player"]["position"];
    EXPECT_NEAR(at[0].get<double>(), 0, 1) << at.dump();
    EXPECT_NEAR(at[1].get<double>(), 0, 0.2) << at.dump();
    EXPECT_NEAR(at[2].get<double>(), 0, 1) << at.dump();
}

TEST_F(FirstMinuteRunTest, TheTouchStickShowsOnlyForTouchOrWhenTheSettingAsks) {
    const struct {
        const char* name;
        const char* script;
        bool stick;
    } cases[] = {
        {"a keyboard and mouse", R"({"steps": [{"at": 0.5, "keyHold": "W", "for": 0.5}]})", false},
        {"a finger on the screen", R"({"steps": [{"at": 0.5, "touch": [960, 540], "finger": 0, "for": 0.2}]})", true},
        {"the saved setting", R"({"prefs": {"ShowTouchControls": 1}, "steps": []})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        const std::string script = WriteFile("s.json", c.script);
        ASSERT_EQ(Run("--seconds 2 --script " + script + " --report " + (dir / "r.json").string()), 0) << Output();
        const engine::Json r = ReadJson("r.json");
        EXPECT_EQ(r["game"]["joystick"], c.stick) << r["game"].dump();
    }
}

TEST_F(FirstMinuteRunTest, TheQuitKeyOpensThePauseMenuWhoseQuitEntryEndsTheGame) {
    // Escape (the "Cancel" button) opens the pause menu; its "Quit game" is a clean end with exit
    // code 0 and the saves kept.
    const std::string script = WriteFile("quit.json", R"({"prefs": {"Coins": 1234}, "steps": [
        {"at": 1.0, "press": "Cancel"}, {"at": 4.0, "tap": "QuitButton"}]})");
    ASSERT_EQ(Run("--seconds 30 --script " + script + " --report " + (dir / "r.json").string()), 0) << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(Events(r, "pause menu shown").size(), 1u);
    EXPECT_EQ(Events(r, "quit from pause menu").size(), 1u);
    EXPECT_LT(r["realTime"].get<double>(), 10.0) << "it quit at the tap";
    EXPECT_EQ(r["events"].back()["what"], "run ended");
    EXPECT_EQ(r["events"].back()["detail"]["by"], "quit");
    engine::PrefStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(store.GetInt("Coins", 0), 1234);
}

}  // namespace
