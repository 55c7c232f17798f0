#pragma once
// The session clock: counts launches ("SessionCount") and total play in whole seconds
// ("totalPlayTimeMinutes", despite its name), and sends minute milestones of the session
// ("Session_<count>_Minutes_<m>") and of all play ("PlayTime_Minutes_<m>"). A milestone is sent
// once, at the check that crosses it (previous check < m x 60 <= this one), so a long frame can
// neither skip it nor a second check inside the same second repeat it.
#include "core/base/Singleton.hpp"

#include <string>
#include <vector>

struct SesssionTimeEventStruct {
    SKY_RECORD(SesssionTimeEventStruct)
public:
    int timeToSendEvent = 0;  // minutes into the session
};

struct PlayTimeEventStruct {
    SKY_RECORD(PlayTimeEventStruct)
public:
    int timeToSendEvent = 0;  // minutes of total play
};

class SessionAnalyticsManager : public Singleton<SessionAnalyticsManager> {
    SKY_COMPONENT(SessionAnalyticsManager, Singleton<SessionAnalyticsManager>)
public:
    std::string sessionTimePreString = "Session_";
    std::string sessionTimePostString = "_Minutes_";
    std::string playTimeString = "PlayTime_Minutes_";
    std::vector<SesssionTimeEventStruct> sessionTimeEvents;
    std::vector<PlayTimeEventStruct> playTimeEvents;

    float currentSessionTime = 0;
    float totalPlayTime = 0;
    float currentTime = 0;

    void Start() override;
    void Update() override;
    // When online and the fan-out exists, its SendCustomEvent.
    void SendAnalytics(const std::string& eventName);
    // The session count of this launch (the saved count + 1, read once).
    int SessionCount();

private:
    int _sessionCount = -1;
    float lastCheckedSession = 0;
    float lastCheckedPlay = 0;
};
