// The real executable, headless, played by the scripts in tools/scripts as a player plays: from
// the city at levels 1 to 4 the phone rings, the call is taken, the mission is briefed in the
// dialogue box and played through its tasks by taps, keys and axes only, and the level passes
// with its reward paid once; the dial pad turns codes into a car or a refusal.
#include "SkylineRun.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Json;

// Index of the first event at or after `from` with that name whose detail text holds `part`.
int Find(const Json& events, int from, const std::string& what, const std::string& part = {}) {
    for (int i = std::max(from, 0); i < static_cast<int>(events.size()); ++i) {
        const Json& e = events[i];
        if (e["what"] != what) continue;
        if (!part.empty() && (!e.contains("detail") || e["detail"].dump().find(part) == std::string::npos)) continue;
        return i;
    }
    return -1;
}

int Count(const Json& events, const std::string& what, const std::string& part = {}) {
    int n = 0;
    for (int i = Find(events, 0, what, part); i >= 0; i = Find(events, i + 1, what, part)) ++n;
    return n;
}

class MissionRunTest : public SkylineRunTest {
protected:
    // Plays the script and returns its report; the run must end clean.
    Json Play(const std::string& script, int seconds) {
        const std::string path = std::string(SKYLINE_FIXTURES_DIR "/../../tools/scripts/") + script + ".json";
        EXPECT_EQ(ExitCode("--seconds " + std::to_string(seconds) + " --script " + path + " --report " +
                           (dir / "r.json").string()),
                  0)
            << Output();
        Json r = ReadJson("r.json");
        EXPECT_EQ(r["errors"], 0);
        EXPECT_EQ(r["scriptFailedSteps"], 0);
        return r;
    }
    // The events in this order, each after the one before; returns the index of the last.
    static int InOrder(const Json& events, const std::vector<std::pair<std::string, std::string>>& steps, int from = 0) {
        int at = from - 1;
        for (const auto& [what, part] : steps) {
            const int next = Find(events, at + 1, what, part);
            EXPECT_GT(next, at) << what << " " << part;
            if (next < 0) return at;
            at = next;
        }
        return at;
    }
    // From the ringing phone in the city to the mission level, briefed in the dialogue box.
    static int CalledIn(const Json& events, int level) {
        const std::string name = "Level" + std::to_string(level);
        return InOrder(events, {{"level loaded", "GenericLevel"},
                                {"call ringing", ""},
                                {"chat box printing", "Boss: I have work"},
                                {"call accepted", ""},
                                {"call ended", ""},
                                {"mission start", ""},
                                {"level loaded", name},
                                {"player placed", name},
                                {"chat box printing", ""},
                                {"task started", ""}});
    }
    // The end: the counters raised as the newest level passes, the text, the reward paid once
    // (the saved 1000 plus 25000), and back in the city.
    static void Passed(const Json& r, int level, int from) {
        const Json& events = r["events"];
        const int at = InOrder(events, {{"level passed", ""}, {"mission passed shown", ""}, {"level loaded", "GenericLevel"}}, from);
        const int passed = Find(events, from, "level passed");
        ASSERT_GE(passed, 0);
        EXPECT_EQ(events[passed]["detail"]["currentLevel"], level + 1);
        EXPECT_EQ(events[passed]["detail"]["levelUnlocked"], level + 2);
        const int shown = Find(events, from, "mission passed shown");
        ASSERT_GE(shown, 0);
        EXPECT_EQ(events[shown]["detail"]["text"], "MISSION PASSED!\n+$ 25000");
        EXPECT_EQ(Count(events, "coins added"), 1) << "the reward is paid once";
        const int coins = Find(events, at, "coins added");
        ASSERT_GE(coins, 0) << "paid when the text hides";
        EXPECT_EQ(events[coins]["detail"]["coins"], 26000);
        EXPECT_EQ(r["game"]["level"], level + 1);
    }
};

TEST_F(MissionRunTest, MissionOneStreetFightAndTheMeetingPoint) {
    const Json r = Play("mission-1", 420);
    const Json& events = r["events"];
    // The in-call timer while the call is held.
    EXPECT_GE(Find(events, 0, "call time", "01:15"), 0);
    int at = CalledIn(events, 1);
    at = InOrder(events, {{"zone changed", "Safe"},
                          {"task counted", "\"enemiesKilled\":1"},
                          {"task counted", "\"enemiesKilled\":2"},
                          {"task counted", "\"enemiesKilled\":3"},
                          {"task completed", "FightTask"},
                          {"task started", "MeetTask"},
                          {"zone entered", "MeetingPoint"},
                          {"task completed", "MeetTask"}},
                 at);
    Passed(r, 1, at);
}

TEST_F(MissionRunTest, MissionTwoThePassengerTakesTheSeatAndRidesToTheGarage) {
    const Json r = Play("mission-2", 300);
    const Json& events = r["events"];
    int at = CalledIn(events, 2);
    at = InOrder(events, {{"car entered", "MissionCar"},
                          {"passenger seated", "Rosa"},
                          {"task completed", "PickUpTask"},
                          {"zone entered", "Garage"},
                          {"task completed", "DriveTask"},
                          {"car left", ""},
                          {"passenger out", "Rosa"},
                          {"zone entered", "GarageDoor"}},
                 at);
    EXPECT_EQ(Count(events, "passenger seated"), 1);
    Passed(r, 2, at);
}

TEST_F(MissionRunTest, MissionThreeTheCouriersTrailThenTheFight) {
    const Json r = Play("mission-3", 300);
    const Json& events = r["events"];
    int at = CalledIn(events, 3);
    at = InOrder(events, {{"zone entered", "Trail1"},
                          {"zone entered", "Trail2"},
                          {"zone entered", "Trail3"},
                          {"task completed", "ChaseTask"},
                          {"task started", "CourierFightTask"},
                          {"task completed", "CourierFightTask"}},
                 at);
    Passed(r, 3, at);
}

TEST_F(MissionRunTest, MissionFourTheCutSceneIsSkippedAfterEightSecondsThenTheBoss) {
    const Json r = Play("mission-4", 300);
    const Json& events = r["events"];
    int at = CalledIn(events, 4);
    const int started = Find(events, at, "cut-scene started");
    const int skip = Find(events, started, "skip panel shown");
    ASSERT_GE(started, 0);
    ASSERT_GT(skip, started);
    const double shownAfter = events[skip]["time"].get<double>() - events[started]["time"].get<double>();
    EXPECT_NEAR(shownAfter, 8.0, 0.05) << "8 game seconds after the task's first frame";
    at = InOrder(events, {{"sub-task reached", "SkipCutSceneButton"},
                          {"task completed", "CutSceneTask"},
                          {"task started", "BossFightTask"},
                          {"task completed", "BossFightTask"}},
                 skip);

    // The boss's 30-character line: typed out in 30 frames, the close button 2 real seconds later.
    const std::string line = "Boss: End this. Take Vex down.";
    ASSERT_EQ(line.size(), 30u);
    const int printing = Find(events, 0, "chat box printing", line);
    const int typed = Find(events, printing, "chat box typed", line);
    const int close = Find(events, typed, "chat box close shown", line);
    ASSERT_GE(printing, 0);
    ASSERT_GT(typed, printing);
    ASSERT_GT(close, typed);
    EXPECT_NEAR(events[typed]["frame"].get<int>() - events[printing]["frame"].get<int>(), 30, 2);
    EXPECT_NEAR(events[close]["detail"]["realTime"].get<double>() - events[typed]["detail"]["realTime"].get<double>(), 2.0, 0.05);
    Passed(r, 4, at);
}

TEST_F(MissionRunTest, TheDialPadBringsACarForACodeAndRefusesAStar) {
    const Json r = Play("phone-dial", 40);
    const Json& events = r["events"];
    const int dialled = InOrder(events, {{"phone dial line", "\"1234\""}, {"phone dialled", "Cheat Processing..."}});
    const int dialing = Find(events, dialled, "phone status", "Dialing...");
    const int processing = Find(events, dialing, "phone status", "Cheat Processing...");
    const int spawned = Find(events, processing, "vehicle spawned", "Car");
    const int ended = Find(events, processing, "phone status", "Call Ended.");
    ASSERT_GE(dialing, 0);
    ASSERT_GT(processing, dialing);
    ASSERT_GT(spawned, dialing);
    ASSERT_GT(ended, processing);
    auto time = [&](int i) { return events[i]["time"].get<double>(); };
    EXPECT_NEAR(time(ended) - time(processing), 2.0, 0.05) << "the answer shows 2 s";
    EXPECT_NEAR(time(spawned) - time(dialing), 4.0, 0.1) << "the car comes 4 s after the call";
    // 4 m ahead of the player (at the city's middle, facing north) and 2 m up.
    const Json& p = events[spawned]["detail"]["position"];
    EXPECT_NEAR(p[0].get<double>(), 0.0, 0.05);
    EXPECT_NEAR(p[1].get<double>(), 2.0, 0.05);
    EXPECT_NEAR(p[2].get<double>(), 4.0, 0.05);
    const int back = Find(events, ended + 1, "phone status", "Dialing...");
    ASSERT_GE(back, 0);
    const int refused = InOrder(events, {{"phone dialled", "12*4"}, {"phone status", "Enter Valid Number..."}}, ended);
    EXPECT_GT(refused, ended);
    const int after = Find(events, refused, "phone status", "Call Ended.");
    ASSERT_GT(after, refused);
    EXPECT_NEAR(time(after) - time(refused), 2.0, 0.05);
    EXPECT_EQ(Count(events, "vehicle spawned"), 1) << "the refused number brings nothing";
    // The radar's map takes no touches from the phone's tap out of the pocket to its tap away.
    ASSERT_EQ(Count(events, "map interaction"), 2);
    const int mapOff = Find(events, 0, "map interaction");
    const int mapOn = Find(events, mapOff + 1, "map interaction");
    EXPECT_EQ(events[mapOff]["detail"]["on"], false);
    EXPECT_EQ(events[mapOn]["detail"]["on"], true);
    EXPECT_LT(mapOff, Find(events, 0, "phone dial line")) << "off before the first digit";
    EXPECT_GT(mapOn, after) << "on again only once the phone is put away";
}

}  // namespace
