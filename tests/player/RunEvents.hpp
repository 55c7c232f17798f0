#pragma once
// Reading the events of a run report back: stages in order, or every event of one kind.
#include "engine/Json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct RunStage {
    const char* what;
    const char* state = nullptr;  // nullptr: not checked
    int health = -1;              // -1: not checked
    const char* name = nullptr;   // the object the event is about; nullptr: any
    bool unit = true;             // about a unit (its state and health are in the detail), not a prop
};

// Each stage is looked for after the one found before it, so a run that stops halfway fails at
// the first stage it never reached. Every stage found says where; a unit's also its state and health.
inline std::vector<engine::Json> FindInOrder(const engine::Json& events, const std::vector<RunStage>& stages) {
    std::vector<engine::Json> found;
    size_t at = 0;
    for (const RunStage& s : stages) {
        SCOPED_TRACE(s.what);
        while (at < events.size() &&
               (events[at]["what"] != s.what || (s.name && events[at]["detail"]["name"] != s.name)))
            ++at;
        if (at >= events.size()) {
            ADD_FAILURE() << "stage " << found.size() << " \"" << s.what << "\" never came";
            return found;
        }
        const engine::Json& d = events[at]["detail"];
        if (s.state) {
            EXPECT_EQ(d["state"], s.state);
        }
        if (s.health >= 0) {
            EXPECT_EQ(d["health"], s.health);
        }
        if (s.unit) {
            EXPECT_TRUE(d.contains("state"));
            EXPECT_TRUE(d.contains("health"));
        }
        EXPECT_EQ(d["position"].size(), 3u);
        found.push_back(events[at]);
        ++at;
    }
    return found;
}

// Every event of that kind (about that object when a name is given), in report order.
inline std::vector<engine::Json> AllEvents(const engine::Json& events, const std::string& what,
                                           const std::string& who = "") {
    std::vector<engine::Json> out;
    for (const auto& e : events)
        if (e["what"] == what && (who.empty() || e["detail"]["name"] == who)) out.push_back(e);
    return out;
}

// A run in the open-world city that ended cleanly: no error or warning, every script step found
// what it acts on, and the level the flow loaded is the city.
inline void ExpectCleanCityRun(const engine::Json& report) {
    EXPECT_EQ(report["errors"], 0);
    EXPECT_EQ(report["warnings"], 0);
    EXPECT_EQ(report["scriptFailedSteps"], 0);
    EXPECT_EQ(report["game"]["loadedLevel"], "GenericLevel");
}
