#include "services/GameAnalyticsController.hpp"

#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(GameAnalyticsController) { Singleton<GameAnalyticsController>::ReflectSingleton(r); }

std::vector<std::string> GameAnalyticsController::ProgressionNames(int modeNo, int environmentNo, int levelNo) {
    return {"ModeNo" + std::to_string(modeNo), "EnvironmentNo" + std::to_string(environmentNo),
            "LevelNo" + std::to_string(levelNo)};
}

void GameAnalyticsController::LevelStartEvent(int modeNo, int environmentNo, int levelNo) {
    engine::Report::Note("progression sent",
                         {{"status", "Start"}, {"names", ProgressionNames(modeNo, environmentNo, levelNo)}});
}

void GameAnalyticsController::LevelCompleteEvent(int modeNo, int environmentNo, int levelNo) {
    engine::Report::Note("progression sent",
                         {{"status", "Complete"}, {"names", ProgressionNames(modeNo, environmentNo, levelNo)}});
}

void GameAnalyticsController::LevelFailEvent(int modeNo, int environmentNo, int levelNo) {
    engine::Report::Note("progression sent",
                         {{"status", "Fail"}, {"names", ProgressionNames(modeNo, environmentNo, levelNo)}});
}
