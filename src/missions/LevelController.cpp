#include "missions/LevelController.hpp"

#include "core/GameStateController.hpp"
#include "missions/TasksToComplete.hpp"

SKY_DEFINE_COMPONENT(LevelController) {
    Singleton<LevelController>::ReflectSingleton(r);
    r.Field("gameModeType", &LevelController::gameModeType);
    r.Field("isGenericLevel", &LevelController::isGenericLevel);
    r.Field("currentTaskIndex", &LevelController::currentTaskIndex);
    r.Field("tasksToComplete", &LevelController::tasksToComplete);
}

void LevelController::Start() {
    if (GameStateController* state = GameStateController::Instance()) state->CurrentSelectedMode = gameModeType;
}

TasksToComplete* LevelController::GetCurrentTask() const {
    if (currentTaskIndex < 0 || currentTaskIndex >= static_cast<int>(tasksToComplete.size())) return nullptr;
    return tasksToComplete[static_cast<size_t>(currentTaskIndex)].get();
}
