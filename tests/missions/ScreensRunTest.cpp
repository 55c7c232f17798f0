// The real executable in the opening level: the pause menu, the daily rewards against a local
// time service, the rate-us tab and the quit entry, all by keys, the start button and taps.
#include "SkylineRun.hpp"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

using ScreensRunTest = SkylineRunTest;

TEST_F(ScreensRunTest, PauseMenuDailyRewardAndRateUsByKeysAndTaps) {
    httplib::Server server;
    server.Get("/time", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"currentDateTime": "2026-12-27T10:00:00+00:00"})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string opened = (dir / "opened.txt").string();
    const std::string opener = WriteFile("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("SKYLINE_WORLD_CLOCK_URL", ("http://127.0.0.1:" + std::to_string(port) + "/time").c_str(), 1);
    setenv("SKYLINE_LINK_OPENER", opener.c_str(), 1);
    const std::string script = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/screens.json");
    const int code = Run("--scene GamePlay --seconds 45 --script " + script + " --report " + (dir / "r.json").string());
    unsetenv("SKYLINE_WORLD_CLOCK_URL");
    unsetenv("SKYLINE_LINK_OPENER");
    server.stop();
    serving.join();
    ASSERT_EQ(code, 0) << Output();

    auto r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0) << Output();
    EXPECT_EQ(r["scriptFailedSteps"], 0) << Output();
    std::map<std::string, std::vector<engine::Json>> ev;
    for (const auto& e : r["events"]) ev[e["what"].get<std::string>()].push_back(e);

    // Escape, then the start button: each time the menu shows 2 real s after the press on
    // tab 0 in the selected colour, game time stands still while it shows, and runs again
    // 2 real s after the close.
    ASSERT_GE(ev["pause menu opening"].size(), 3u);
    ASSERT_GE(ev["pause menu shown"].size(), 3u);
    ASSERT_GE(ev["pause menu closed"].size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("opening " + std::to_string(i));
        const auto& opening = ev["pause menu opening"][i]["detail"];
        const auto& shown = ev["pause menu shown"][i]["detail"];
        const auto& closing = ev["pause menu closing"][i]["detail"];
        const auto& closed = ev["pause menu closed"][i]["detail"];
        EXPECT_NEAR(shown["real"].get<double>() - opening["real"].get<double>(), 2.0, 0.05);
        EXPECT_EQ(shown["tab"], 0);
        EXPECT_NEAR(closing["game"].get<double>(), shown["game"].get<double>(), 1e-6);  // held
        EXPECT_NEAR(closed["real"].get<double>() - closing["real"].get<double>(), 2.0, 0.05);
    }
    bool tab0Coloured = false, tab4 = false;
    for (const auto& e : ev["pause tab selected"]) {
        const auto& d = e["detail"];
        if (d["tab"] == 0 && d.contains("colour")) {
            const auto& c = d["colour"];
            tab0Coloured = std::abs(c[0].get<double>() - 0.894) < 1e-4 && std::abs(c[1].get<double>() - 0.408) < 1e-4 &&
                           std::abs(c[2].get<double>() - 0.58) < 1e-4 && c[3].get<double>() == 1.0;
        }
        tab4 = tab4 || d["tab"] == 4;
    }
    EXPECT_TRUE(tab0Coloured);
    EXPECT_TRUE(tab4);

    // The daily reward: the time from the local service, day 1 claimed and paid.
    ASSERT_EQ(ev["world clock read"].size(), 1u);
    EXPECT_EQ(ev["world clock read"][0]["detail"]["time"], "2026-12-27T10:00:00.0000000+00:00");
    ASSERT_EQ(ev["daily reward claimed"].size(), 1u);
    EXPECT_EQ(ev["daily reward claimed"][0]["detail"]["day"], 1);
    ASSERT_EQ(ev["daily reward paid"].size(), 1u);
    EXPECT_EQ(ev["daily reward paid"][0]["detail"]["coins"], 100);

    // Rate us: 4 stars rate the game and open the store page 2 real s later; 3 stars ask for
    // an interstitial.
    ASSERT_EQ(ev["rate us confirmed"].size(), 2u);
    EXPECT_EQ(ev["rate us confirmed"][0]["detail"]["rated"], true);
    ASSERT_EQ(ev["store page opened"].size(), 1u);
    EXPECT_EQ(ev["store page opened"][0]["detail"]["started"], true);
    EXPECT_EQ(ReadText(opened), "https://store.skyline-city.example/apps/details?id=city.skyline.game");
    EXPECT_EQ(ev["rate us confirmed"][1]["detail"]["rated"], true);  // the earlier 4 stars stand
    const long long threeStars = ev["rate us confirmed"][1]["frame"].get<long long>();
    bool adAfter = false;
    for (const auto& e : ev["interstitial requested"]) adAfter = adAfter || e["frame"].get<long long>() > threeStars;
    EXPECT_TRUE(adAfter);
    EXPECT_EQ(ev["quit from pause menu"].size(), 1u);

    // The start's come-back reminders, after the earlier runs' were cancelled.
    ASSERT_EQ(ev["notifications cancelled"].size(), 1u);
    ASSERT_EQ(ev["notification scheduled"].size(), 3u);
    const std::pair<int, double> reminders[] = {{3, 43200}, {4, 82800}, {5, 600000}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& d = ev["notification scheduled"][i]["detail"];
        EXPECT_EQ(d["id"], reminders[i].first);
        EXPECT_EQ(d["channel"], "reminder_channel1");
        EXPECT_EQ(d["title"], "We miss you!");
        EXPECT_NEAR(d["in"].get<double>(), reminders[i].second, 5.0);
    }
    EXPECT_EQ(ev["notification scheduled"][0]["detail"]["body"], "You've been away for 12 hours");
}

}  // namespace
