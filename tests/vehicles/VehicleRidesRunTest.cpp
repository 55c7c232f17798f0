// The real executable, headless, in the open-world city, by the player's keys and axes only: a
// car parked on its spot is taken and driven; the helicopter on the park's helipad is boarded,
// lifted on the up axis, flown forward (climbing at 0.225 of forward, pitched 20 degrees), landed,
// left and shot down, its wreck 2.688834 m lower; the park's horse is mounted from the left, the right and the back and ridden (a sprint
// at 5 units a second that ignores the turn, a walk backward at 1); the tank on its lot is boarded,
// its turret and barrel follow the camera and its tracks scroll forward and back with its speed.
#include "SkylineRun.hpp"
#include "player/RunEvents.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR) + "/../../tools/scripts/city-rides.json";

double At(const engine::Json& e, int axis) { return e["detail"]["position"][axis].get<double>(); }
double Num(const engine::Json& e, const char* key) { return e["detail"][key].get<double>(); }

}  // namespace

using VehicleRidesRunTest = SkylineRunTest;

TEST_F(VehicleRidesRunTest, AParkedCarTheHelicopterTheHorseAndTheTankByThePlayersInputs) {
    ASSERT_EQ(Run("--seed 1 --seconds 90 --script " + kScript + " --report " + (dir / "r.json").string()), 0) << Output();
    const engine::Json r = ReadJson("r.json");
    ExpectCleanCityRun(r);
    const engine::Json& events = r["events"];

    // The city stands its vehicles where a player finds them.
    const engine::Json& contents = r["game"]["levelContents"];
    EXPECT_EQ(contents["helicopters"], 2);
    EXPECT_EQ(contents["horses"], 1);
    EXPECT_EQ(contents["parkedVehicles"]["Tank"], 1);
    for (const char* kind : {"Car", "Motorbike", "Scooter", "Cycle"}) EXPECT_GT(contents["parkedVehicles"][kind].get<int>(), 3) << kind;

    // A parked car: engine off on its spot (0.5 m above it, settled on its wheels), taken and driven off.
    const auto car = FindInOrder(events, {{"car boarding", nullptr, 100, "Parked Car", false},
                                          {"car entered", nullptr, 100, "Parked Car", false},
                                          {"car left", nullptr, 100, "Parked Car", false}});
    ASSERT_EQ(car.size(), 3u);
    EXPECT_LT(std::hypot(At(car[0], 0) - 8, At(car[0], 2) + 60), 0.5) << "boarded on its spot";
    double farthest = 0;
    for (const auto& e : AllEvents(events, "car driven", "Parked Car")) {
        EXPECT_EQ(e["detail"]["status"], "Player");
        farthest = std::max(farthest, std::hypot(At(e, 0) - 8, At(e, 2) + 60));
    }
    EXPECT_GT(farthest, 30) << "driven away from the spot";

    // The helicopter.
    const auto heli = FindInOrder(events, {{"helicopter boarding", nullptr, 100, "ParkHelicopter", false},
                                           {"helicopter entered", nullptr, 100, "ParkHelicopter", false},
                                           {"helicopter exit started", nullptr, -1, "ParkHelicopter", false},
                                           {"helicopter left", nullptr, -1, "ParkHelicopter", false}});
    ASSERT_EQ(heli.size(), 4u);
    EXPECT_EQ(heli[1]["detail"]["status"], "Player");
    EXPECT_EQ(heli[1]["detail"]["player"]["mode"], "CopterFlying");
    EXPECT_EQ(heli[3]["detail"]["status"], "EmptyOn");
    EXPECT_EQ(heli[3]["detail"]["player"]["mode"], "TPCombatMode");
    bool lifted = false, forward = false, landed = false;
    double top = 0;
    for (const auto& e : AllEvents(events, "helicopter flown", "ParkHelicopter")) {
        const engine::Json& in = e["detail"]["input"];
        top = std::max(top, At(e, 1));
        if (in[2] == 1.0 && !e["detail"]["grounded"].get<bool>()) lifted = true;
        if (in[1] == 1.0 && std::abs(in[2].get<double>() - 0.225) < 1e-6 && At(e, 1) > 10) {
            forward = true;
            const engine::Json& v = e["detail"]["velocity"];
            EXPECT_NEAR(v[1].get<double>() / std::hypot(v[0].get<double>(), v[2].get<double>()), 0.225, 0.01)
                << "climbs at 0.225 of forward";
            EXPECT_NEAR(Num(e, "targetPitch"), 20, 0.01);
        }
        if (forward && e["detail"]["grounded"].get<bool>()) landed = true;
    }
    EXPECT_TRUE(lifted && forward && landed);
    EXPECT_GT(top, 30);

    // Shot down from beside it: smoking, destroyed by the player, and 4 s later its wreck blasts
    // 2.688834 m below where it stood.
    const auto down = FindInOrder(events, {{"helicopter crashed", nullptr, -1, "ParkHelicopter", false},
                                           {"helicopter smoking", nullptr, -1, "ParkHelicopter", false},
                                           {"helicopter destroyed", nullptr, 0, "ParkHelicopter", false},
                                           {"helicopter wrecked", nullptr, 0, "ParkHelicopter", false},
                                           {"wreck exploded", nullptr, -1, nullptr, false}});
    ASSERT_EQ(down.size(), 5u);
    EXPECT_LT(Num(down[0], "health"), 70);
    EXPECT_TRUE(down[2]["detail"]["byPlayer"].get<bool>());
    EXPECT_NEAR(down[3]["time"].get<double>() - down[1]["time"].get<double>(), 4, 0.1);
    const engine::Json& wreckAt = down[3]["detail"]["wreckPosition"];
    EXPECT_NEAR(wreckAt[1].get<double>(), At(down[3], 1) - 2.688834, 1e-3);
    EXPECT_NEAR(wreckAt[0].get<double>(), At(down[3], 0), 1e-3);
    EXPECT_NEAR(At(down[4], 1), wreckAt[1].get<double>(), 1e-3);

    // The horse from three sides, each with its own mount.
    const auto mounts = AllEvents(events, "horse mount started", "Horse");
    ASSERT_EQ(mounts.size(), 3u);
    const struct {
        const char* side;
        int entrance;
        const char* animation;
    } sides[] = {{"Left", 0, "Mount Horse From Left"}, {"Right", 1, "Mount Horse From Right"}, {"Back", 2, "Mount Horse From Back"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mounts[i]["detail"]["side"], sides[i].side);
        EXPECT_EQ(mounts[i]["detail"]["HorseEnterancePosition"], sides[i].entrance);
        EXPECT_EQ(mounts[i]["detail"]["animation"], sides[i].animation);
    }
    EXPECT_EQ(AllEvents(events, "horse mounted", "Horse").size(), 3u);
    EXPECT_EQ(AllEvents(events, "horse left", "Horse").size(), 3u);
    int sprints = 0, backs = 0;
    for (const auto& e : AllEvents(events, "horse ridden", "Horse")) {
        const engine::Json& in = e["detail"]["input"];
        EXPECT_GT(Num(e, "fall"), -1) << "the fall stays one frame's gravity on the ground";
        if (e["detail"]["run"].get<bool>()) {
            ++sprints;
            EXPECT_NEAR(Num(e, "speed"), 5, 0.01);
            EXPECT_NEAR(At(e, 0), -120, 0.01) << "straight ahead although the turn is held";
        } else if (in[1] == -1.0) {
            ++backs;
            EXPECT_NEAR(Num(e, "speed"), 1, 0.01);
        }
    }
    EXPECT_GE(sprints, 3);
    EXPECT_GE(backs, 3);

    // The tank: the turret swings round to the camera's heading, the barrel along the view; the
    // tracks scroll by speed / limit x 0.5 a frame, the other way in reverse.
    const auto tank = FindInOrder(events, {{"car entered", nullptr, 300, "Parked Tank", false}});
    ASSERT_EQ(tank.size(), 1u);
    const auto aimed = AllEvents(events, "tank aimed", "Parked Tank");
    ASSERT_GT(aimed.size(), 5u);
    bool turned = false;
    for (const auto& e : aimed)
        if (Num(e, "aimYaw") > 90 && std::abs(Num(e, "turretYaw") - Num(e, "aimYaw")) < 2 && Num(e, "barrelToAim") < 1)
            turned = true;
    EXPECT_TRUE(turned) << "the turret and barrel followed the aim";
    int ahead = 0, back = 0;
    for (const auto& e : AllEvents(events, "tank tracks", "Parked Tank")) {
        const double speed = Num(e, "speed"), scroll = Num(e, "scroll");
        if (speed < 5) continue;
        EXPECT_NEAR(std::abs(scroll), speed / 60 * 0.5, 1e-3);
        (Num(e, "gear") >= 1 ? ahead : back) += 1;
        EXPECT_EQ(scroll > 0, Num(e, "gear") >= 1);
    }
    EXPECT_GT(ahead, 0);
    EXPECT_GT(back, 0);
}
