/*
 * Builds progression and design events and queues them for analytics while the device is online.
 * The three level methods differ only in the status word they pass to Progression, which builds
 * the names, notes the event in the run report and then queues it. Design events go through
 * SendCustomEvent and leave no note there. Awake lets a newly loaded controller take over the
 * singleton slot, and Initialize marks the service as started.
 */
#include "services/GameAnalyticsController.hpp"

#include "engine/Analytics.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "services/AdsAnalyticsController.hpp"

SKY_DEFINE_COMPONENT(GameAnalyticsController) { Singleton<GameAnalyticsController>::ReflectSingleton(r); }

void GameAnalyticsController::Awake() {
    // Unlike the other managers the newest one wins: the old one goes.
    if (instance.IsAlive() && instance.get() != this) {
        GameAnalyticsController* old = instance.get();
        // The slot is emptied before the base Awake runs, so that it does not find the old
        // controller still registered.
        instance.Reset();
        engine::Destroy(old);
        engine::Report::Note("analytics controller replaced", {{"object", std::string(gameObject()->name)}});
    }
    Singleton<GameAnalyticsController>::Awake();
}

void GameAnalyticsController::Initialize() {
    // Repeated calls do nothing, so the start is logged and noted once per controller.
    if (isInitialized) return;
    isInitialized = true;
    engine::Log::Info("progression analytics: started");
    engine::Report::Note("progression analytics started", {});
}

// Mode 1, environment 2 and level 3 give "ModeNo1", "EnvironmentNo2" and "LevelNo3", in that
// order; Progression relies on the positions.
std::vector<std::string> GameAnalyticsController::ProgressionNames(int modeNo, int environmentNo, int levelNo) {
    return {"ModeNo" + std::to_string(modeNo), "EnvironmentNo" + std::to_string(environmentNo),
            "LevelNo" + std::to_string(levelNo)};
}

void GameAnalyticsController::Progression(const char* status, int modeNo, int environmentNo, int levelNo) {
    const std::vector<std::string> names = ProgressionNames(modeNo, environmentNo, levelNo);
    engine::Report::Note("progression sent", {{"status", status}, {"names", names}});
    // An offline event is dropped here after being noted, with no copy kept for a later send.
    if (!AdsAnalyticsController::Online()) return;
    // The event text joins status and names with colons, as in
    // "Start:ModeNo1:EnvironmentNo2:LevelNo3". The fields are an array of pairs, which keeps their
    // order.
    engine::Analytics::Enqueue("progression", std::string(status) + ":" + names[0] + ":" + names[1] + ":" + names[2],
                               engine::Json::array({engine::Json::array({"status", status}),
                                                    engine::Json::array({"progression01", names[0]}),
                                                    engine::Json::array({"progression02", names[1]}),
                                                    engine::Json::array({"progression03", names[2]})}));
}

void GameAnalyticsController::LevelStartEvent(int modeNo, int environmentNo, int levelNo) {
    Progression("Start", modeNo, environmentNo, levelNo);
}

void GameAnalyticsController::LevelCompleteEvent(int modeNo, int environmentNo, int levelNo) {
    Progression("Complete", modeNo, environmentNo, levelNo);
}

void GameAnalyticsController::LevelFailEvent(int modeNo, int environmentNo, int levelNo) {
    Progression("Fail", modeNo, environmentNo, levelNo);
}

void GameAnalyticsController::UnlockOneWeaponOrVehicleOrPlayer(int completedLevelCount, int currentCoins, int playerNo) {
    // Five completed levels and 1200 coins give "playerpurchaselevel:5:coins:1200"; the player
    // number travels as a field, not in the name.
    SendCustomEvent("playerpurchaselevel:" + std::to_string(completedLevelCount) + ":coins:" + std::to_string(currentCoins),
                    engine::Json::array({engine::Json::array({"value", playerNo})}));
}

void GameAnalyticsController::SendCustomEvent(const std::string& message) { SendCustomEvent(message, engine::Json::array()); }

void GameAnalyticsController::SendCustomEvent(const std::string& message, const engine::Json& fields) {
    if (!AdsAnalyticsController::Online()) return;
    engine::Analytics::Enqueue("progression", message, fields);
}
