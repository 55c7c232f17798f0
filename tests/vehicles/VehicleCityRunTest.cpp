// The real executable, headless, in the open-world city (a level-1 save): the player walks to a
// parked test car, gets in (its seated driver is pulled out and walks away), drives a lap of the
// block north-east of the middle crossing on the keyboard axes, stops before a red light and goes
// on green, stops where it started and gets out; then gets on a motorbike, does a wheelie on the
// nitro, crashes it into a parked car, is thrown off, stands up, is put beside the fallen bike,
// lifts it and rides off again. The script steers by the axes toward points and waits for the
// report's events, as a player holding keys would, so the stages do not hang on exact timings.
// Every stage is an event of the report with the vehicle's status, health, position and speed and
// the player's mode, health and position.
#include "SkylineRun.hpp"
#include "player/RunEvents.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-vehicles.json");

double X(const engine::Json& e) { return e["detail"]["position"][0].get<double>(); }
double Z(const engine::Json& e) { return e["detail"]["position"][2].get<double>(); }
double Speed(const engine::Json& e) { return e["detail"]["speed"].get<double>(); }
std::string Mode(const engine::Json& e) { return e["detail"]["player"]["mode"].get<std::string>(); }
double Time(const engine::Json& e) { return e["time"].get<double>(); }

}  // namespace

using VehicleCityRunTest = SkylineRunTest;

TEST_F(VehicleCityRunTest, CarLapThenMotorbikeWheelieCrashAndRecovery) {
    ASSERT_EQ(Run("--seconds 170 --script " + kScript + " --report " + (dir / "r.json").string()), 0) << Output();
    const engine::Json r = ReadJson("r.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];
    for (const auto& e : events) {
        const std::string what = e["what"];
        // The traffic report's own light stop has the driver's state instead of the player's.
        if ((what.find("car ") != 0 && what.find("bike ") != 0) || what == "car stopped at light") continue;
        SCOPED_TRACE(what);
        EXPECT_TRUE(e["detail"].contains("status"));
        EXPECT_TRUE(e["detail"].contains("health"));
        EXPECT_TRUE(e["detail"].contains("speed"));
        EXPECT_EQ(e["detail"]["player"]["position"].size(), 3u);
    }

    // The car: boarded from the left, its driver pulled out alive; he walks off while the player
    // sits; the player drives.
    const std::vector<RunStage> boarding = {
        {"car boarding", nullptr, 100, "TestCar", false},
        {"driver pulled out", nullptr, 100, "TestCar", false},
        {"driver got out", nullptr, 20, "CarDriver", false},
        {"car entered", nullptr, 100, "TestCar", false},
        {"driver walked away", nullptr, 20, "CarDriver", false},
    };
    const auto b = FindInOrder(events, boarding);
    ASSERT_EQ(b.size(), boarding.size());
    const engine::Json& walkedTo = b[0]["detail"]["player"]["position"];
    EXPECT_LT(std::hypot(walkedTo[0].get<double>() - 3.6, walkedTo[2].get<double>() - 29.9), 1.0)
        << "the player walked up to the handle";
    EXPECT_EQ(Mode(b[3]), "Driving");

    // The lap: every corner of the block passed on the road, back within 10 m of the start, the car
    // unhurt; then out of it, back in close combat.
    const auto driven = AllEvents(events, "car driven", "TestCar");
    ASSERT_GT(driven.size(), 40u);
    const struct {
        double x, z;
    } corners[] = {{5, 115}, {115, 115}, {115, 5}, {5, 5}};
    size_t at = 0;
    for (auto c : corners) {
        while (at < driven.size() && std::hypot(X(driven[at]) - c.x, Z(driven[at]) - c.z) > 16) ++at;
        EXPECT_LT(at, driven.size()) << "corner " << c.x << ", " << c.z << " never reached in order";
    }
    for (const auto& e : driven) {
        EXPECT_EQ(e["detail"]["status"], "Player");
        EXPECT_EQ(e["detail"]["health"], 100);
        const double x = X(e), z = Z(e);
        // The road is 18 m wide; a wheel on the kerb still counts, a car on the sidewalk does not.
        const bool onRoad = std::abs(x - 0) < 10 || std::abs(x - 120) < 10 || std::abs(z - 0) < 10 || std::abs(z - 120) < 10;
        EXPECT_TRUE(onRoad) << "off the road at " << x << ", " << z;
    }

    // The red light before the north-east crossing: the car stands at it while it is not green
    // and moves on only after its way turned green.
    const auto stopped = FindInOrder(events, {{"car stopped at light", nullptr, 100, "TestCar", false}});
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0]["detail"]["node"], "Path89/5");
    EXPECT_NE(stopped[0]["detail"]["light"], "Go");
    double green = -1;
    for (const auto& e : events)
        if (e["what"] == "light changed" && Time(e) > Time(stopped[0]) && e["detail"]["wayNode"] == "Path89/5" &&
            e["detail"]["light"] == "Go") {
            green = Time(e);
            EXPECT_EQ(e["detail"]["junction"], "Junction5_5");
            break;
        }
    ASSERT_GT(green, 0) << "the light turned green while the car stood at it";
    bool crossed = false;
    for (const auto& e : driven) {
        if (Time(e) > Time(stopped[0]) && Time(e) < green) {
            EXPECT_LT(Speed(e), 1.0) << "moved on red at " << Time(e);
            EXPECT_LT(X(e), 106.0) << "crossed the stop line on red";
        }
        if (Time(e) > green && X(e) > 112) crossed = true;
    }
    EXPECT_TRUE(crossed) << "drove on once green";

    const auto left = FindInOrder(events, {{"car exit started", nullptr, 100, "TestCar", false}, {"car left", nullptr, 100, "TestCar", false}});
    ASSERT_EQ(left.size(), 2u);
    EXPECT_LT(std::hypot(X(left[1]) - 5.5, Z(left[1]) - 30), 10.0) << "a lap ends where it began";
    EXPECT_LT(Speed(left[0]), 1.0);
    EXPECT_EQ(Mode(left[1]), "TPCombatMode");
    EXPECT_GT(Time(left[1]), Time(driven.back()));

    // The motorbike: boarded; a wheelie on the nitro above speed 50; a crash into a parked car
    // that costs a tenth of its health; the rider thrown (a ragdoll) who stands up three seconds later.
    const std::vector<RunStage> bike = {
        {"bike boarding", nullptr, 100, "Motorbike", false},
        {"bike entered", nullptr, 100, "Motorbike", false},
        {"bike crashed", nullptr, 90, "Motorbike", false},
        {"bike exit started", nullptr, 90, "Motorbike", false},
        {"rider thrown", nullptr, 90, "Motorbike", false},
        {"ragdoll thrown", "Ragdoll", 100, "PlayerCharacter"},
        {"player got up", "IDLE", 100, "PlayerCharacter"},
        {"bike boarding", nullptr, 90, "Motorbike", false},
        {"bike lifted", nullptr, 90, "Motorbike", false},
        {"bike recovered", nullptr, 90, "Motorbike", false},
        {"bike entered", nullptr, 90, "Motorbike", false},
    };
    const auto s = FindInOrder(events, bike);
    ASSERT_EQ(s.size(), bike.size());
    bool wheelie = false;
    for (const auto& e : AllEvents(events, "bike driven", "Motorbike"))
        if (Time(e) < Time(s[2]) && e["detail"]["wheelie"].get<double>() > 20 && Speed(e) > 50) wheelie = true;
    EXPECT_TRUE(wheelie) << "the front lifted on the nitro";
    EXPECT_GT(Speed(s[2]), 50.0);
    EXPECT_EQ(s[2]["detail"]["hit"], "ParkedCar");
    EXPECT_EQ(s[2]["detail"]["crashed"], true);
    EXPECT_GT(Time(s[6]) - Time(s[5]), 3.0) << "limp for three seconds, then the stand-up";
    EXPECT_EQ(s[9]["detail"]["crashed"], false);
    EXPECT_NEAR(Time(s[9]) - Time(s[8]), 2.0, 0.1) << "upright two seconds after the lift";
    double rodeOff = 0;
    for (const auto& e : AllEvents(events, "bike driven", "Motorbike"))
        if (Time(e) > Time(s[10])) rodeOff = std::max(rodeOff, Speed(e));
    EXPECT_GT(rodeOff, 10.0) << "rides again after the recovery";
}
