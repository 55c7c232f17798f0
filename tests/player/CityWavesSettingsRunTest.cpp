// The real executable, headless, in the city of a level-1 save: an arena of two enemy waves on a
// paved plaza (away from traffic and walkers) is fought to its end (the cleared wave's gate starts the next), the character is switched in the
// selection room, the volumes and graphics are changed on the settings panel; a second run on
// the same data folder reads them all back. Every step is an event in the report.
#include "SkylineRun.hpp"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kScripts = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/");

class CityWavesSettingsRunTest : public SkylineRunTest {
protected:
    // The selection asks for a connection; the run must not depend on the machine's.
    void SetUp() override {
        SkylineRunTest::SetUp();
        ::setenv("SKYLINE_REACHABILITY", "lan", 1);
    }
    void TearDown() override {
        ::unsetenv("SKYLINE_REACHABILITY");
        SkylineRunTest::TearDown();
    }
    static std::vector<engine::Json> All(const engine::Json& r, const std::string& what) {
        std::vector<engine::Json> out;
        for (const auto& e : r["events"])
            if (e["what"] == what) out.push_back(e);
        return out;
    }
    static engine::Json Setting(const engine::Json& r, const std::string& which) {
        engine::Json last;
        for (const auto& e : All(r, "graphics changed"))
            if (e["detail"]["setting"] == which) last = e["detail"];
        return last;
    }
};

TEST_F(CityWavesSettingsRunTest, WavesToTheEndACharacterSwitchAndSettingsThatSurviveARestart) {
    ASSERT_EQ(Run("--seconds 18 --script " + kScripts + "city-waves-settings.json --report " + (dir / "r1.json").string()), 0)
        << Output();
    const engine::Json r = ReadJson("r1.json");
    // The one error is the wave system's own completion line.
    EXPECT_EQ(r["errors"], 1);
    EXPECT_EQ(r["warnings"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    for (const char* what : {"wave started", "wave cleared", "waves completed", "character offered", "character changed",
                             "enemy died", "volume changed", "graphics changed", "volumes saved", "object shown"}) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(All(r, what).empty());
        for (const auto& e : All(r, what)) {
            EXPECT_TRUE(e["detail"].contains("state"));
            EXPECT_TRUE(e["detail"].contains("health"));
            EXPECT_EQ(e["detail"]["position"].size(), 3u);
        }
    }

    // Two waves in turn: the second starts only when the player is at the first one's gate.
    const auto started = All(r, "wave started"), cleared = All(r, "wave cleared");
    ASSERT_EQ(started.size(), 2u);
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(started[1]["detail"]["wave"], "Wave 2");
    EXPECT_GT(started[1]["time"].get<double>(), cleared[0]["time"].get<double>() + 0.5);
    EXPECT_NEAR(started[1]["detail"]["position"][2].get<double>(), -210, 1.0);
    EXPECT_EQ(All(r, "wave trigger armed").size(), 1u);
    EXPECT_EQ(All(r, "enemy died").size(), 4u);
    const auto done = All(r, "waves completed");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NEAR(done[0]["time"].get<double>() - cleared[1]["time"].get<double>(), 0.1, 0.03);
    EXPECT_FALSE(All(r, "blow landed").empty());

    // The chair seats character 2 beside the default character 1; after the change character 2
    // plays, in front of the chair, and the chair seats the former player.
    const auto changed = All(r, "character changed");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["detail"]["name"], "PlayerCharacter2");
    EXPECT_EQ(changed[0]["detail"]["former"], 1);
    EXPECT_EQ(changed[0]["detail"]["health"], 100);
    EXPECT_EQ(All(r, "interstitial requested").size(), 1u);
    EXPECT_GT(changed[0]["time"].get<double>(), All(r, "interstitial requested")[0]["time"].get<double>() + 0.5);
    EXPECT_EQ(All(r, "chair seated").back()["detail"]["character"], 1);

    // The panel: two volumes and four graphics choices; the volumes are saved as it closes.
    const auto saved = All(r, "volumes saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["detail"]["MusicVolume"], -30.0);
    EXPECT_EQ(saved[0]["detail"]["MasterVolume"], -5.0);
    EXPECT_EQ(Setting(r, "resolution")["resolution"], engine::Json::array({1024, 576}));

    // A second launch on the same data: the choices come back.
    ASSERT_EQ(Run("--seconds 4 --script " + kScripts + "city-settings-restart.json --report " + (dir / "r2.json").string()),
              0)
        << Output();
    const engine::Json again = ReadJson("r2.json");
    EXPECT_EQ(again["errors"], 0);
    EXPECT_EQ(again["scriptFailedSteps"], 0);
    const auto loaded = All(again, "volumes loaded");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["detail"]["MusicVolume"], -30.0);
    EXPECT_EQ(loaded[0]["detail"]["MasterVolume"], -5.0);
    EXPECT_EQ(loaded[0]["detail"]["SFXVolume"], 0.0);
    for (const char* which : {"texture", "quality", "postProcessing", "resolution"}) {
        SCOPED_TRACE(which);
        const engine::Json s = Setting(again, which);
        ASSERT_FALSE(s.is_null());
        EXPECT_TRUE(s.contains("value"));
    }
    EXPECT_EQ(Setting(again, "resolution")["value"], 1);
    EXPECT_EQ(Setting(again, "resolution")["resolution"], engine::Json::array({1024, 576}));
    EXPECT_EQ(Setting(again, "quality")["value"], 2);
    EXPECT_EQ(Setting(again, "quality")["quality"], 2);
    EXPECT_EQ(Setting(again, "texture")["value"], 1);
    EXPECT_EQ(Setting(again, "postProcessing")["value"], 0);
    // Applied half a second after launch.
    EXPECT_NEAR(All(again, "graphics changed")[0]["time"].get<double>(), 0.5, 0.1);
}

}  // namespace
