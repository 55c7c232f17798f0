#pragma once
// The progression-analytics service: the missions' level events and design events, queued for the
// collectors as service "progression". A newer controller replaces an older one, which is destroyed,
// so a scene that brings its own never leaves two sending.
#include "core/base/Singleton.hpp"
#include "engine/Json.hpp"

#include <string>
#include <vector>

class GameAnalyticsController : public Singleton<GameAnalyticsController> {
    SKY_COMPONENT(GameAnalyticsController, Singleton<GameAnalyticsController>)
public:
    void Awake() override;
    // Starts the service (IDFAConsentStatusController does at its start); noted in the run report.
    void Initialize();
    bool isInitialized = false;

    // The progression events Start, Complete and Fail with "ModeNo<mode>", "EnvironmentNo<environment>",
    // "LevelNo<level>"; noted "progression sent" in the run report and queued when online.
    void LevelStartEvent(int modeNo, int environmentNo, int levelNo);
    void LevelCompleteEvent(int modeNo, int environmentNo, int levelNo);
    void LevelFailEvent(int modeNo, int environmentNo, int levelNo);
    // The design event "playerpurchaselevel:<levels>:coins:<coins>" with playerNo as its value.
    void UnlockOneWeaponOrVehicleOrPlayer(int completedLevelCount, int currentCoins, int playerNo);
    // A design event by name, with ordered [name, value] fields or none.
    void SendCustomEvent(const std::string& message);
    void SendCustomEvent(const std::string& message, const engine::Json& fields);

    // The three progression names of an event.
    static std::vector<std::string> ProgressionNames(int modeNo, int environmentNo, int levelNo);

private:
    void Progression(const char* status, int modeNo, int environmentNo, int levelNo);
};
