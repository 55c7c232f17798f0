// The real executable, headless, in the open-world city: the player gets into a car, drives it up
// the road north of the middle crossing on the keyboard axes and gets out at speed 30 and more.
// The exit throws the player at once (the car still fast), as a ragdoll in slow motion; 3 s later
// the player stands up in close combat and walks on. It used to start the exit and never end it.
#include "SkylineRun.hpp"
#include "player/RunEvents.hpp"

#include <cmath>
#include <string>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-car-exit.json");

const engine::Json* First(const engine::Json& events, const std::string& what, double after = -1) {
    for (const auto& e : events)
        if (e["what"] == what && e["time"].get<double>() > after) return &e;
    return nullptr;
}

}  // namespace

using VehicleExitRunTest = SkylineRunTest;

TEST_F(VehicleExitRunTest, GettingOutAtSpeedThirtyThrowsThePlayerWhoStandsUpAndWalksOn) {
    ASSERT_EQ(Run("--seconds 45 --script " + kScript + " --report " + (dir / "r.json").string()), 0) << Output();
    const engine::Json r = ReadJson("r.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];
    const engine::Json* entered = First(events, "car entered");
    ASSERT_NE(entered, nullptr);
    const engine::Json* exit = First(events, "car exit started", (*entered)["time"].get<double>());
    ASSERT_NE(exit, nullptr);
    EXPECT_GE((*exit)["detail"]["speed"].get<double>(), 30.0) << "getting out at speed 30 or more";
    const engine::Json* thrown = First(events, "rider thrown", (*exit)["time"].get<double>() - 0.001);
    ASSERT_NE(thrown, nullptr) << "the exit ends in a throw";
    EXPECT_LT((*thrown)["time"].get<double>() - (*exit)["time"].get<double>(), 0.1) << "at once";
    EXPECT_GE((*thrown)["detail"]["speed"].get<double>(), 27.0) << "the car still fast";
    EXPECT_EQ(First(events, "car left", (*exit)["time"].get<double>()), nullptr) << "thrown, not a walk-out";
    const engine::Json* woke = First(events, "ragdoll woke", (*thrown)["time"].get<double>());
    ASSERT_NE(woke, nullptr);
    EXPECT_NEAR((*woke)["time"].get<double>() - (*thrown)["time"].get<double>(), 3.0, 0.1) << "3 s of game time later";
    const engine::Json* up = First(events, "player got up", (*woke)["time"].get<double>() - 0.001);
    ASSERT_NE(up, nullptr) << "stood up in close combat";
    const engine::Json* walked = First(events, "object arrived", (*up)["time"].get<double>());
    ASSERT_NE(walked, nullptr) << "the player walks on";
    EXPECT_EQ(walked->at("detail").at("object"), "PlayerCharacter");
}
