/*
 * Keeps two clocks, one for this session and one for play over all launches, and turns crossed
 * minute marks into analytics events. Start loads the saved total and sets the starting points,
 * Update advances the clocks and checks the marks at most every half second, and SendAnalytics
 * passes a crossed mark on. The session number is fetched at its first use and goes into the
 * session event names.
 */
#include "services/SessionAnalyticsManager.hpp"

#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "services/AdsAnalyticsController.hpp"

SKY_DEFINE_RECORD(SesssionTimeEventStruct) { r.Field("timeToSendEvent", &SesssionTimeEventStruct::timeToSendEvent); }
SKY_DEFINE_RECORD(PlayTimeEventStruct) { r.Field("timeToSendEvent", &PlayTimeEventStruct::timeToSendEvent); }

SKY_DEFINE_COMPONENT(SessionAnalyticsManager) {
    using S = SessionAnalyticsManager;
    Singleton<S>::ReflectSingleton(r);
    r.Field("sessionTimePreString", &S::sessionTimePreString);
    r.Field("sessionTimePostString", &S::sessionTimePostString);
    r.Field("playTimeString", &S::playTimeString);
    r.Field("sessionTimeEvents", &S::sessionTimeEvents);
    r.Field("playTimeEvents", &S::playTimeEvents);
    r.Method("SendAnalytics", &S::SendAnalytics);
}

int SessionAnalyticsManager::SessionCount() {
    // The field starts at -1, so the saved count is raised by one at the first call and later
    // calls return the same number.
    if (_sessionCount < 0) {
        engine::PrefStore& store = engine::PrefStore::Global();
        _sessionCount = store.GetInt("SessionCount", 0) + 1;
        store.SetInt("SessionCount", _sessionCount);
    }
    return _sessionCount;
}

void SessionAnalyticsManager::Start() {
    currentSessionTime = 0;
    currentTime = 0;
    totalPlayTime = static_cast<float>(engine::PrefStore::Global().GetInt("totalPlayTimeMinutes", 0));
    lastCheckedSession = 0;
    // Starts at the loaded total, so marks passed in earlier launches are not sent again.
    lastCheckedPlay = totalPlayTime;
    engine::Report::Note("session started", {{"SessionCount", SessionCount()}, {"totalPlayTime", totalPlayTime}});
}

void SessionAnalyticsManager::Update() {
    const float dt = engine::Time::deltaTime();
    currentSessionTime += dt;
    totalPlayTime += dt;
    currentTime += dt;
    if (currentTime < 0.5f) return;
    currentTime = 0;
    // The fraction is lost, but a crossed mark stays crossed after a restart: marks are whole
    // seconds, so 600.2 is saved as 600 and 600 < 600 is false.
    engine::PrefStore::Global().SetInt("totalPlayTimeMinutes", static_cast<int>(totalPlayTime));
    // Crossed since the last check: each milestone once, however long the frames.
    auto crossed = [](float before, float now, int minutes) {
        // For 5 minutes this is 300: a check going from 299.8 to 300.4 matches, the next one from
        // 300.4 does not. Zero or negative minutes do not match.
        const float at = static_cast<float>(minutes) * 60.f;
        return minutes > 0 && before < at && at <= now;
    };
    for (const SesssionTimeEventStruct& e : sessionTimeEvents)
        if (crossed(lastCheckedSession, currentSessionTime, e.timeToSendEvent))
            SendAnalytics(sessionTimePreString + std::to_string(SessionCount()) + sessionTimePostString +
                          std::to_string(e.timeToSendEvent));
    for (const PlayTimeEventStruct& e : playTimeEvents)
        if (crossed(lastCheckedPlay, totalPlayTime, e.timeToSendEvent))
            SendAnalytics(playTimeString + std::to_string(e.timeToSendEvent));
    // Moved on after both loops, which compare against the previous check.
    lastCheckedSession = currentSessionTime;
    lastCheckedPlay = totalPlayTime;
}

void SessionAnalyticsManager::SendAnalytics(const std::string& eventName) {
    engine::Report::Note("milestone reached", {{"event", eventName}, {"online", AdsAnalyticsController::Online()}});
    // An offline mark is noted above but not kept for later sending.
    if (!AdsAnalyticsController::Online()) return;
    if (AdsAnalyticsController* fanOut = AdsAnalyticsController::Instance()) fanOut->SendCustomEvent(eventName);
}
