// The second tour: the real executable, headless, from a fresh store (its own data folder, no saved
// keys), played only by what a player has: taps, keys, axes, buttons, touches and closed-loop
// steers (tools/scripts/tour2.json). It answers the consent, wins the opening level's street fight,
// meets the interstitial of the continue tap and closes it, rates the game from the pause menu,
// claims the daily reward, takes the ringing mission call and plays mission 1 to "MISSION PASSED!",
// takes the car parked south of the spawn crossing and drives it, plans a route on the big map from
// where it stands to the crossing up the road and walks it to its end, rides the horse in the park, flies the helicopter from the park's helipad, then wins a stunt level
// and a race from the HUD's buttons, flies the roof helicopter near the start to Corner Flats and
// buys it; an hour later (the buildings' clock), launched again on the same store, it goes back and
// collects the rent in person, then flies west and visits the pub (tools/scripts/tour2-rent.json).
// The local ad service and a local time service answer on 127.0.0.1. Two runs with one seed give
// the same report, whatever the wall clock does to the answers and the level loads.
#include "SkylineRun.hpp"

#include "AdServer.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kTour2 = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/tour2.json");
const std::string kRent = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/tour2-rent.json");
constexpr int kCornerFlatsPrice = 20000, kCornerFlatsRentAnHour = 40;
// The buildings' clock in the tour (a fixed morning) and in the visit an hour later.
constexpr long long kTourClock = 1798365600;

struct Stage {
    const char* what;
    const char* contains;  // in the event's detail, as JSON text; may be empty
};

// Each stage after the one before it; the events found.
std::vector<engine::Json> InOrder(const engine::Json& events, const std::vector<Stage>& stages) {
    std::vector<engine::Json> found;
    size_t at = 0;
    for (const Stage& s : stages) {
        while (at < events.size() &&
               (events[at]["what"] != s.what || events[at]["detail"].dump().find(s.contains) == std::string::npos))
            ++at;
        if (at >= events.size()) {
            ADD_FAILURE() << "the tour stopped before stage " << found.size() << " \"" << s.what << "\" " << s.contains;
            return found;
        }
        found.push_back(events[at++]);
    }
    return found;
}

class Tour2RunTest : public SkylineRunTest {
protected:
    // One launch of the game on the saved store `name`, from the start-up screens; its exit code.
    int Tour(const std::string& name, const std::string& ads, const std::string& script = kTour2, int frames = 51000,
             const std::string& report = "r.json") {
        const fs::path d = dir / name;
        fs::create_directories(d / "data");
        const std::string cmd = "XDG_STATE_HOME=" + (d / "state").string() + " " + SKYLINE_EXE +
                                " --headless --data-dir " + (d / "data").string() +
                                " --scene Start --device-memory 12288 --seed 12 --frames " + std::to_string(frames) +
                                (ads.empty() ? "" : " --ad-service " + ads) + " --script " + script + " --report " +
                                (d / report).string() + " > " + (d / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Tour2RunTest, AFreshStorePlayedByInputsOnlyReachesEveryStageTwiceTheSame) {
    for (const std::string& path : {kTour2, kRent}) {
        std::ifstream in(path);
        const engine::Json script = engine::Json::parse(in, nullptr, false);
        ASSERT_TRUE(script.is_object()) << path;
        for (const engine::Json& step : script["steps"])
            for (const char* notAPlayer : {"spawn", "call", "place"})
                ASSERT_FALSE(step.contains(notAPlayer)) << "a player cannot " << notAPlayer << ": " << step.dump();
        ASSERT_FALSE(script.contains("prefs")) << "the tour plays on the store it made from a fresh one";
    }

    // The ad service's own content, with the timed in-play ads and the vehicle-pickup ads off, so
    // the interstitials come only at the taps the script meets them at.
    const fs::path content = dir / "ads";
    fs::copy(SKYLINE_ADSERVICE_CONTENT, content, fs::copy_options::recursive);
    std::string switches = ReadText(content / "adswitches.json");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"ShowInGameAds\": true", "\"ShowInGameAds\": false"},
                                   {"\"DoShowAdsOnVehiclePickup\": true", "\"DoShowAdsOnVehiclePickup\": false"}}) {
        const size_t at = switches.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        switches.replace(at, from.size(), to);
    }
    WriteFile("ads/adswitches.json", switches);
    adservice::AdServer service(content.string());
    ASSERT_TRUE(service.Start("127.0.0.1", 0));

    httplib::Server clock;
    clock.Get("/time", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"currentDateTime": "2026-12-27T10:00:00+00:00"})", "application/json");
    });
    const int port = clock.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { clock.listen_after_bind(); });
    const std::string opened = (dir / "opened.txt").string();
    const std::string opener = WriteFile("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    setenv("SKYLINE_WORLD_CLOCK_URL", ("http://127.0.0.1:" + std::to_string(port) + "/time").c_str(), 1);
    setenv("SKYLINE_LINK_OPENER", opener.c_str(), 1);
    setenv("SKYLINE_RENT_CLOCK", std::to_string(kTourClock).c_str(), 1);

    // Both tours at once: one seed, two fresh stores.
    auto second = std::async(std::launch::async, [&] { return Tour("b", service.address()); });
    const int first = Tour("a", service.address());
    const int other = second.get();
    // An hour later the first tour's player launches the game again (no ads this time), goes back
    // to Corner Flats and collects its rent in person.
    setenv("SKYLINE_RENT_CLOCK", std::to_string(kTourClock + 3600).c_str(), 1);
    const std::string tourOut = ReadText(dir / "a" / "out.txt");
    const int visit = first == 0 ? Tour("a", "", kRent, 14400, "rent.json") : -1;
    unsetenv("SKYLINE_RENT_CLOCK");
    unsetenv("SKYLINE_REACHABILITY");
    unsetenv("SKYLINE_WORLD_CLOCK_URL");
    unsetenv("SKYLINE_LINK_OPENER");
    clock.stop();
    serving.join();
    service.Stop();
    ASSERT_EQ(first, 0) << tourOut;
    ASSERT_EQ(other, 0) << ReadText(dir / "b" / "out.txt");

    const std::vector<Stage> stages = {
        {"consent asked", ""},                                        // 0
        {"consent answered", "\"consent\":1"},
        {"loading ready", "StartSceneLoader"},                        // 2
        {"level loaded", "Level0"},
        {"task started", "\"task\":\"FightTask\""},                   // 4
        {"task counted", "\"enemiesKilled\":3"},
        {"level passed", "\"currentLevel\":1"},                       // 6
        {"mission passed shown", "MISSION PASSED!"},
        {"interstitial requested", ""},                               // 8
        {"ad shown", "interstitial"},
        {"ad closed", "interstitial"},                                // 10
        {"pause menu shown", "\"tab\":0"},
        {"rate us stars", "\"stars\":5"},                             // 12
        {"rate us confirmed", "\"rated\":true"},
        {"pause menu closed", ""},                                    // 14
        {"daily rewards shown", "\"available\":1"},
        {"daily reward claimed", "\"day\":1"},                        // 16
        {"daily reward paid", "\"coins\":100"},
        {"call ringing", ""},                                         // 18
        {"call accepted", ""},
        {"call ended", ""},                                           // 20
        {"mission start", "1"},
        {"level loaded", "Level1"},                                   // 22
        {"task started", "\"enemiesToKill\":3"},
        {"ad shown", "interstitial"},                                 // 24
        {"ad closed", "interstitial"},
        // Mission 1: the three thugs down, on to the meeting point, passed; back in the city paid.
        {"task counted", "\"enemiesKilled\":3"},                      // 26
        {"task completed", "FightTask"},
        {"zone entered", "MeetingPoint"},                             // 28
        {"task completed", "MeetTask"},
        {"level passed", "\"level\":\"Level1\""},                     // 30
        {"mission passed shown", "MISSION PASSED!"},
        {"level loaded", "GenericLevel"},                             // 32
        {"coins added", "\"paid\":25000"},
        // On foot to the car parked south of the spawn crossing; its pickup interstitial closed;
        // a short drive and out.
        {"object arrived", "PlayerCharacter"},                        // 34
        {"ad shown", "interstitial"},
        {"car entered", "Parked Car"},                                // 36
        {"ad closed", "interstitial"},
        {"car driven", "Parked Car"},                                 // 38
        {"car left", "Parked Car"},
        // The big map: a finger held where the player stands, then on the crossing up the road by
        // the park; the route between them, closed; on foot up the road to the route's end.
        {"map opened", ""},                                           // 40
        {"route point set", "\"point\":\"A\""},
        {"route found", ""},                                          // 42
        {"map closed", ""},
        {"route target reached", ""},                                 // 44
        // Into the park, north of the pond to the horse: mounted, ridden, off; on to the
        // helicopter on the park's helipad: in, up, down on the ground again, out.
        {"horse mounted", "\"name\":\"Horse\""},
        {"horse ridden", "\"input\":[0.0,1.0]"},                      // 46
        {"horse left", "\"name\":\"Horse\""},
        {"helicopter entered", "ParkHelicopter"},                     // 48
        {"helicopter flown", "\"grounded\":false"},
        {"helicopter flown", "\"grounded\":true"},                    // 50
        {"helicopter left", "ParkHelicopter"},
        // The stunt level from the HUD: its loading panel's interstitial closed, on foot past its
        // pickups to the stunt car (its pickup interstitial closed), over the ramp, the roofs and
        // their bridges to the finish; back in the city paid, out of the car.
        {"level loaded", "StuntLevel1"},                              // 52
        {"car entered", "StuntCar"},
        {"stunt message", "CHECK POINT!"},                            // 54
        {"level passed", "\"level\":\"StuntLevel1\""},
        {"level loaded", "GenericLevel"},                             // 56
        {"coins added", "\"paid\":25000"},
        {"car left", "StuntCar"},                                     // 58
        // The race from the HUD: to the race car, round the course's corners to the line.
        {"level loaded", "RacingLevel1"},
        {"car entered", "RaceCar"},                                   // 60
        {"level passed", "\"level\":\"RacingLevel1\""},
        {"level loaded", "GenericLevel"},                             // 62
        {"coins added", "\"paid\":25000"},
        {"car left", "RaceCar"},                                      // 64
        // Back by the start: the jet pack up to the roof helicopter, in, up and north to the street
        // before Corner Flats, down on the ground, out; the mission call that rang in the air
        // rejected and the phone put away (which gives the map's panels back to the fingers); on
        // foot to its door, where the panels offer it for sale: bought, its interstitial closed.
        {"player mode EnableFlyingMode", ""},
        {"helicopter entered", "RoofHelicopter"},                     // 66
        {"helicopter flown", "\"grounded\":false"},
        {"helicopter flown", "\"grounded\":true"},                    // 68
        {"helicopter left", "RoofHelicopter"},
        {"call rejected", ""},                                        // 70
        {"map interaction", "\"on\":true"},
        {"building panels shown", "Corner Flats0"},                   // 72
        {"ad shown", "interstitial"},
        {"building bought", "Corner Flats0"},                         // 74
        {"ad closed", "interstitial"},
    };
    std::vector<engine::Json> runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "a" : "b";
        SCOPED_TRACE("tour " + name);
        const engine::Json r = ReadJson(name + "/r.json");
        EXPECT_EQ(r["errors"], 0) << ReadText(dir / name / "out.txt");
        EXPECT_EQ(r["warnings"], 0) << ReadText(dir / name / "out.txt");
        EXPECT_EQ(r["scriptFailedSteps"], 0);
        runs[i] = InOrder(r["events"], stages);
        ASSERT_EQ(runs[i].size(), stages.size());
        // The fresh store's 25,000, then every reward paid (the opening level, the day's 100,
        // mission 1, the stunt level and the race) and the cash stacks picked up in the stunt and
        // race levels: the store ends in the city with what was earned.
        const engine::Json& game = r["game"];
        int earned = 25000;
        for (const engine::Json& e : r["events"]) {
            if (e["what"] == "coins added" || e["what"] == "daily reward paid")
                earned += e["detail"].value("paid", e["detail"].value("coins", 0));
            if (e["what"] == "pickup collected" && e["detail"]["pickup"] == "CashStack") earned += e["detail"]["amount"].get<int>();
            if (e["what"] == "building bought") earned -= kCornerFlatsPrice;
        }
        EXPECT_EQ(game["loadedLevel"], "GenericLevel");
        EXPECT_EQ(game["coins"], earned);
        EXPECT_GE(game["coins"].get<int>(), 125100 - kCornerFlatsPrice);
        EXPECT_GT(game["player"]["health"].get<int>(), 0);
    }
    // One seed, one report: the answers of the ad and time services and the background level
    // parses are handed to the game on frames fixed by the frame count, so the two runs agree in
    // every event, frame and position. The ad switches' request carries the wall clock's seconds
    // (so no cache answers it), the one thing of the wall clock in a report.
    auto played = [&](const std::string& name) {
        std::string text = ReadText(dir / name / "r.json");
        for (size_t at = text.find("adswitches?t="); at != std::string::npos; at = text.find("adswitches?t=", at + 1)) {
            size_t end = at + 13;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            text.replace(at + 13, end - at - 13, "N");
        }
        return engine::Json::parse(text);
    };
    const engine::Json a = played("a"), b = played("b");
    EXPECT_EQ(a["frames"], b["frames"]);
    ASSERT_EQ(a["events"].size(), b["events"].size());
    for (size_t i = 0; i < a["events"].size(); ++i)
        if (a["events"][i] != b["events"][i]) {
            ADD_FAILURE() << "the runs part at event " << i << ":\n" << a["events"][i].dump() << "\n" << b["events"][i].dump();
            break;
        }
    EXPECT_EQ(a, b);
    // The car taken is the one parked at x 8, z -60.
    const engine::Json& car = runs[0][36]["detail"]["player"]["position"];
    EXPECT_NEAR(car[0].get<double>(), 8.0, 1.5);
    EXPECT_NEAR(car[2].get<double>(), -60.0, 3.0);
    // The route starts on the road where the player left the car and runs up it to the crossing
    // by the park, 100 m on; on foot by its marker he reaches its end, within 5 m of it.
    const engine::Json& left = runs[0][39]["detail"]["player"]["position"];
    const engine::Json& start = runs[0][41]["detail"]["position"];
    EXPECT_LT(std::hypot(start[0].get<double>() - left[0].get<double>(), start[2].get<double>() - left[2].get<double>()), 15.0);
    const engine::Json& route = runs[0][42]["detail"];
    EXPECT_GT(route["nodes"].get<int>(), 2);
    EXPECT_NEAR(route["length"].get<double>(), 100.0, 0.5);
    const engine::Json& reached = runs[0][44]["detail"];
    EXPECT_EQ(reached["to"], route["to"]);
    EXPECT_EQ(reached["length"], route["length"]);
    EXPECT_LE(reached["distance"].get<double>(), 5.0);
    EXPECT_NEAR(std::hypot(reached["position"][0].get<double>() - reached["target"][0].get<double>(),
                           reached["position"][2].get<double>() - reached["target"][2].get<double>()),
                reached["distance"].get<double>(), 0.05);
    EXPECT_GT(reached["position"][2].get<double>(), left[2].get<double>() + 80.0);
    // The helicopter rose well clear of the park (its lift is 12 m/s for 3 s) and came down again.
    double top = 0;
    const engine::Json report = ReadJson("a/r.json");
    for (const engine::Json& e : report["events"])
        if (e["what"] == "helicopter flown" && e["frame"] >= runs[0][48]["frame"] && e["frame"] <= runs[0][50]["frame"])
            top = std::max(top, e["detail"]["position"][1].get<double>());
    EXPECT_GT(top, 20.0);
    EXPECT_LT(runs[0][50]["detail"]["position"][1].get<double>(), 1.0);
    // The roof helicopter was boarded on its roof near the start and set down on the ground before
    // Corner Flats, 330 m north; the panels offered the building, bought at its price.
    const engine::Json& roof = runs[0][66]["detail"]["position"];
    EXPECT_NEAR(roof[0].get<double>(), 154.9, 1.0);
    EXPECT_NEAR(roof[1].get<double>(), 14.6, 0.5);
    EXPECT_NEAR(roof[2].get<double>(), 30.3, 1.0);
    const engine::Json& down = runs[0][69]["detail"]["position"];
    EXPECT_LT(down[1].get<double>(), 1.0);
    EXPECT_GT(down[2].get<double>(), 350.0);
    const engine::Json& panels = runs[0][72]["detail"];
    EXPECT_EQ(panels["panel"], "buy");
    EXPECT_EQ(panels["owned"], false);
    EXPECT_EQ(panels["resale"], 15000);
    const engine::Json& bought = runs[0][74]["detail"];
    EXPECT_EQ(bought["owned"], true);
    EXPECT_EQ(bought["coins"].get<int>(), panels["coins"].get<int>() - kCornerFlatsPrice);
    const double ring = runs[0][18]["time"].get<double>() - runs[0][9]["time"].get<double>();
    EXPECT_GE(ring, 55.0);
    EXPECT_LE(ring, 125.0);
    // Five stars open the store page.
    EXPECT_NE(ReadText(dir / "opened.txt").find("id=city.skyline.game"), std::string::npos);

    // The visit an hour on: the rent due, an hour of 40 at the building's first day's rate of
    // 1 + 1/24, paid into the store the tour left.
    ASSERT_EQ(visit, 0) << ReadText(dir / "a" / "out.txt");
    const engine::Json rent = ReadJson("a/rent.json");
    EXPECT_EQ(rent["errors"], 0) << ReadText(dir / "a" / "out.txt");
    EXPECT_EQ(rent["warnings"], 0) << ReadText(dir / "a" / "out.txt");
    EXPECT_EQ(rent["scriptFailedSteps"], 0);
    const std::vector<engine::Json> visited = InOrder(
        rent["events"], {{"level loaded", "GenericLevel"}, {"helicopter entered", "RoofHelicopter"},
                         {"helicopter left", "RoofHelicopter"}, {"building panels shown", "\"panel\":\"rent due\""},
                         {"rent collected", "Corner Flats0"}, {"helicopter left", "RoofHelicopter"},
                         {"pub entered", "\"radio\":true"}, {"pub left", "\"radio\":false"}});
    ASSERT_EQ(visited.size(), 8u);
    const int due = static_cast<int>((1.f + 1.f / 24.f) * kCornerFlatsRentAnHour);
    EXPECT_EQ(visited[3]["detail"]["rent"], due);
    EXPECT_EQ(visited[3]["detail"]["coins"], report["game"]["coins"]);
    EXPECT_EQ(visited[4]["detail"]["collected"], due);
    EXPECT_EQ(visited[4]["detail"]["rent"], 0);
    EXPECT_EQ(rent["game"]["coins"].get<int>(), report["game"]["coins"].get<int>() + due);
    // Then the pub in the west: the helicopter set down on its street, the bar below the street.
    EXPECT_LT(visited[5]["detail"]["player"]["position"][0].get<double>(), -400.0);
    EXPECT_LT(visited[6]["detail"]["position"][1].get<double>(), -30.0);
    EXPECT_GT(visited[7]["detail"]["position"][1].get<double>(), 0.0);
}

}  // namespace
