#pragma once
// The analytics controller. Sending to the analytics services comes with the services; for
// now it builds the progression events piece one sends and notes them in the run report.
#include "core/base/Singleton.hpp"

#include <string>
#include <vector>

class GameAnalyticsController : public Singleton<GameAnalyticsController> {
    SKY_COMPONENT(GameAnalyticsController, Singleton<GameAnalyticsController>)
public:
    // The progression event Fail: "ModeNo<mode>", "EnvironmentNo<environment>", "LevelNo<level>".
    void LevelFailEvent(int modeNo, int environmentNo, int levelNo);
    // The progression events Start and Complete of a level's task, named the same way.
    void LevelStartEvent(int modeNo, int environmentNo, int levelNo);
    void LevelCompleteEvent(int modeNo, int environmentNo, int levelNo);

    // The three progression names of an event.
    static std::vector<std::string> ProgressionNames(int modeNo, int environmentNo, int levelNo);
};
