#include "missions/LevelController.hpp"

#include "core/GameStateController.hpp"

SKY_DEFINE_COMPONENT(LevelController) {
    Singleton<LevelController>::ReflectSingleton(r);
    r.Field("gameModeType", &LevelController::gameModeType);
    r.Field("isGenericLevel", &LevelController::isGenericLevel);
    r.Field("currentTaskIndex", &LevelController::currentTaskIndex);
}

void LevelController::Start() {
    if (GameStateController* state = GameStateController::Instance()) state->CurrentSelectedMode = gameModeType;
}
