// The real executable, headless, in the open-world city at the top device tier: on the west of
// the plaza the player guns down gangsters until the police come. Police cars drive up from the
// lanes east of the park along the road and across the plaza, one runs him over, and each that
// catches up stops beside him and lets out its police driver and the officer riding with it, who
// join the chase on foot and shoot at him. Played with buttons and holds only; the fixtures are
// the player's start, the gangsters that walk up to him and health packs at his feet.
#include "CityRunSupport.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-police-chase.json");

using cityrun::Events;

double Planar(const engine::Json& a, const engine::Json& b) {
    return std::hypot(a[0].get<double>() - b[0].get<double>(), a[2].get<double>() - b[2].get<double>());
}

}  // namespace

using CityPoliceChaseRunTest = cityrun::CityRunTest;

TEST_F(CityPoliceChaseRunTest, PoliceCarsCatchUpAndTheirOfficersGetOutAndShoot) {
    const engine::Json r = PlayClean(kScript, 8, 120);
    ASSERT_TRUE(r.contains("events"));
    EXPECT_TRUE(Events(r, "player died").empty());

    // Police cars from two stars on, chasing.
    const auto placed = Events(r, "police vehicle placed");
    ASSERT_GE(placed.size(), 2u);
    for (const auto& e : placed) EXPECT_GE(e["detail"]["stars"].get<int>(), 2);

    // Each car that catches up lets its occupants out beside the player: the officer riding with
    // it on the right, and its police driver.
    const auto arrived = Events(r, "occupants got out");
    ASSERT_GE(arrived.size(), 1u);
    for (const auto& a : arrived) {
        SCOPED_TRACE(a.dump());
        const engine::Json& d = a["detail"];
        EXPECT_EQ(d["name"].get<std::string>().rfind("Police Vehicle ", 0), 0u);
        EXPECT_EQ(d["status"], "Chasing");
        EXPECT_EQ(d["occupants"], 1);
        EXPECT_LT(Planar(d["position"], d["player"]["position"]), 8.0) << "its front within 5 m of him";
        int passengers = 0, drivers = 0;
        for (const auto& e : r["events"]) {
            if (e["frame"] != a["frame"]) continue;
            if (e["what"] == "passenger got out" && e["detail"]["name"] == "PoliceOfficer" && e["detail"]["right"] == true)
                ++passengers;
            if (e["what"] == "driver pulled out" && e["detail"]["name"] == d["name"] &&
                e["detail"]["driver"] == "PoliceOfficer")
                ++drivers;
        }
        EXPECT_EQ(passengers, 1);
        EXPECT_EQ(drivers, 1);
    }
    const double firstArrival = arrived[0]["time"].get<double>();

    // The officer from the car counts in the chase at the next count, and the officers who came
    // by car (named as their template, not numbered like those placed on foot) shoot at him.
    int before = -1, after = -1;
    double nearestCar = 1e9;
    for (const auto& e : Events(r, "population counted")) {
        const engine::Json& d = e["detail"];
        if (d.contains("policeVehicleDistance")) nearestCar = std::min(nearestCar, d["policeVehicleDistance"].get<double>());
        if (e["time"].get<double>() < firstArrival) before = d["policeMen"].get<int>();
        else if (after < 0) after = d["policeMen"].get<int>();
    }
    EXPECT_GT(after, before);
    EXPECT_LT(nearestCar, 8.0);
    int carOfficerShots = 0;
    for (const auto& e : Events(r, "gun fired"))
        carOfficerShots += e["time"].get<double>() > firstArrival && e["detail"]["name"] == "PoliceOfficer";
    EXPECT_GE(carOfficerShots, 5);
}
