// The real executable, headless, in the open-world city at the top device tier (12 GB), for ten
// minutes of game time, played with buttons, axes and taps only (fixtures: the player's start,
// the characters that walk up to him, health packs): the open world's task caps the population by
// the tier and the spawner fills both pools around the player; the player punches a pedestrian,
// who fights back; he guns down gangsters (and police) on a plaza until five stars while police
// cars come for him and officers shoot at him; he rejects the phone's calls, flies off with the
// jet pack onto a far roof and lies low there until the stars are gone. What he left behind is
// culled, cars as well as people, and the pools fill around him again; no pool outgrows its cap.
#include "CityRunSupport.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kScript = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/city-population.json");

using cityrun::Events;

double Time(const engine::Json& e) { return e["time"].get<double>(); }
std::string Name(const engine::Json& e) {
    const engine::Json& d = e["detail"];
    return d.is_object() ? d.value("name", std::string()) : std::string();
}

}  // namespace

using CityPopulationRunTest = cityrun::CityRunTest;

TEST_F(CityPopulationRunTest, TheCityFillsThePlayerRampagesToFiveStarsHidesAndTheStarsAndThePoolsSettle) {
    // What a player does, and fixtures: no step calls into the game.
    const engine::Json r = PlayClean(kScript, 20, 600);
    ASSERT_TRUE(r.contains("events"));
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    EXPECT_TRUE(Events(r, "player died").empty()) << "the player lives through the chase";

    // The open world's task caps the population by the device tier when the level starts.
    const auto capped = Events(r, "population capped");
    ASSERT_EQ(capped.size(), 1u);
    EXPECT_EQ(capped[0]["detail"]["tier"], "_12GB");
    EXPECT_LT(Time(capped[0]), 1.0);
    const engine::Json& population = r["game"]["population"];
    ASSERT_TRUE(population.is_object()) << r["game"].dump(1);
    EXPECT_EQ(population["maxHumans"], 15);
    EXPECT_EQ(population["maxVehicles"], 10);
    EXPECT_EQ(population["peakHumansPooled"], 15) << "filled to the cap, never past it";
    EXPECT_EQ(population["peakVehiclesPooled"], 10);
    EXPECT_EQ(population["peakHumansActive"], 15);
    EXPECT_EQ(population["peakVehiclesActive"], 10);

    // The stages in the order they happen.
    const auto raised = Events(r, "wanted level raised");
    const auto lowered = Events(r, "wanted level lowered");
    ASSERT_EQ(raised.size(), 5u);
    ASSERT_EQ(lowered.size(), 5u);
    const auto kills = Events(r, "kills reported");
    ASSERT_FALSE(kills.empty());
    const double lastKill = Time(kills.back());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(raised[i]["detail"]["stars"], static_cast<int>(i) + 1);
        EXPECT_EQ(lowered[i]["detail"]["stars"], 4 - static_cast<int>(i));
        // A star falls a quiet minute after the later of the last change and the last kill
        // (seen at the next 3-second check).
        const double quietSince = i == 0 ? std::max(Time(raised[4]), lastKill) : Time(lowered[i - 1]);
        const double since = Time(lowered[i]) - quietSince;
        EXPECT_GE(since, 60.0);
        EXPECT_LT(since, 64.0);
    }
    const double fiveStars = Time(raised[4]);
    const double starsGone = Time(lowered[4]);
    EXPECT_GE(raised[4]["detail"]["totalKills"].get<int>(), 100);

    // The punched pedestrian fights back (or runs, if its behaviour says so).
    bool punched = false, answered = false;
    for (const auto& e : r["events"]) {
        if (Name(e) != "Victim") continue;
        const engine::Json& d = e["detail"];
        if (e["what"] == "character hit" && d["kind"] == "blow" && d["byPlayer"] == true) punched = true;
        if (punched && ((e["what"] == "behaviour changed" && d["behaviour"] == "Fighting") || e["what"] == "character ran away"))
            answered = true;
    }
    EXPECT_TRUE(punched);
    EXPECT_TRUE(answered);

    // Kills by the player: gangsters and police among them.
    int gangsters = 0, police = 0;
    for (const auto& e : Events(r, "character died")) {
        const engine::Json& d = e["detail"];
        if (d["byPlayer"] != true) continue;
        EXPECT_LT(Time(e), fiveStars + 60.0) << "no kills while hiding";
        gangsters += d["identity"] == "Gangster";
        police += d["identity"] == "Police";
    }
    EXPECT_GE(gangsters, 50);
    EXPECT_GE(police, 1);

    // The chase: police cars of two stars and more, officers on foot that shoot at the player.
    const auto policeCars = Events(r, "police vehicle placed");
    ASSERT_GE(policeCars.size(), 1u);
    for (const auto& e : policeCars) EXPECT_GE(e["detail"]["stars"].get<int>(), 2);
    EXPECT_GE(Events(r, "police officer placed").size(), 1u);
    int policeShots = 0, playerHit = 0;
    for (const auto& e : Events(r, "gun fired")) policeShots += Name(e).rfind("PoliceOfficer", 0) == 0;
    for (const auto& e : Events(r, "tracer hit")) playerHit += Name(e) == "PlayerCharacter";
    EXPECT_GE(policeShots, 5);
    EXPECT_GE(playerHit, 1);

    // Hiding: off with the jet pack after the fifth star, down on a roof far away.
    const auto flew = Events(r, "player mode EnableFlyingMode");
    const auto landed = Events(r, "player mode DisableFlyingMode");
    ASSERT_EQ(flew.size(), 1u);
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_GT(Time(flew[0]), fiveStars);
    EXPECT_LT(Time(landed[0]), Time(lowered[0]) + 60.0);

    // Each second's count: within the caps, the chase's figures, and after the stars are gone
    // the pools settled around the hidden player.
    int counts = 0, lastStars = -1;
    double nearestPoliceCar = 1e9;
    const auto& roof = landed[0]["detail"]["position"];
    for (const auto& e : Events(r, "population counted")) {
        const engine::Json& d = e["detail"];
        ++counts;
        EXPECT_LE(d["humansPooled"].get<int>(), 15);
        EXPECT_LE(d["vehiclesPooled"].get<int>(), 10);
        EXPECT_LE(d["humansActive"].get<int>(), d["humansPooled"].get<int>());
        EXPECT_LE(d["vehiclesActive"].get<int>(), d["vehiclesPooled"].get<int>());
        ASSERT_TRUE(d.contains("stars") && d.contains("totalKills")) << d.dump();
        if (d.contains("policeVehicleDistance"))
            nearestPoliceCar = std::min(nearestPoliceCar, d["policeVehicleDistance"].get<double>());
        lastStars = d["stars"].get<int>();
        if (Time(e) > starsGone + 60.0) {
            EXPECT_NEAR(d["position"][0].get<double>(), roof[0].get<double>(), 2.0) << "the spawner kept with the player";
            EXPECT_EQ(d["humansActive"], 15) << "the pedestrians placed around him again";
        }
    }
    EXPECT_GE(counts, 599) << "a count each second";
    EXPECT_EQ(lastStars, 0);
    EXPECT_LT(nearestPoliceCar, 200.0) << "a police car came nearer than the ring it starts in";

    // What stayed behind went back to the pools (far away, unseen), and the pools gave the
    // places around the player again: no character leaks.
    int culled = 0;
    for (const auto& e : Events(r, "character despawned")) {
        const engine::Json& d = e["detail"];
        if (d["farAway"] == true && d["pooled"] == true && Time(e) > Time(flew[0])) ++culled;
    }
    EXPECT_GE(culled, 5);
    // Cars too: one left far behind unseen goes back to its pool and is placed again later.
    std::set<std::string> carsCulled;
    int carsPlacedAgain = 0;
    for (const auto& e : r["events"]) {
        const std::string name = Name(e);
        if (e["what"] == "character despawned" && name.rfind("AIVehicle", 0) == 0 && e["detail"]["farAway"] == true &&
            e["detail"]["pooled"] == true)
            carsCulled.insert(name);
        else if (e["what"] == "vehicle placed" && carsCulled.erase(name) > 0)
            ++carsPlacedAgain;
    }
    EXPECT_GE(carsPlacedAgain, 5);
    EXPECT_EQ(population["humansPooled"], 15);
    EXPECT_EQ(population["vehiclesPooled"], 10);
}
