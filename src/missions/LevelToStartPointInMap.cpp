/*
 * Drives the start panel of a level's marker on the map. Start removes the open-world marker when
 * no saved mission is left, ShowUI fills and opens the panel that fits levelModeType, and HideUI
 * closes that same panel. Open-world text comes from the scene's levelsData at the saved level
 * index; the stunt panel is shown without it.
 */
#include "missions/LevelToStartPointInMap.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "missions/UIController.hpp"

SKY_DEFINE_COMPONENT(LevelToStartPointInMap) {
    r.Field("levelModeType", &LevelToStartPointInMap::levelModeType);
    r.Method("ShowUI", &LevelToStartPointInMap::ShowUI);
    r.Method("HideUI", &LevelToStartPointInMap::HideUI);
}

namespace {
// The level data of the saved level; null when no mission is left.
const LevelDetailsData* CurrentLevelData() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    if (!scene) return nullptr;
    const int level = PlayerPrefsHandler::CurrentLevel();
    if (level < 0 || level >= static_cast<int>(scene->levelsData.size())) return nullptr;
    // Points into the scene's own list, so use it at once and don't keep it across changes to
    // levelsData.
    return &scene->levelsData[static_cast<size_t>(level)];
}
}  // namespace

void LevelToStartPointInMap::Start() {
    if (levelModeType != GameModeType::OpenWorld) return;
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    const int count = scene ? static_cast<int>(scene->levelsData.size()) : 0;
    // With 10 levels the valid indexes are 0 to 9, so a saved level of 10 hides the marker, as
    // does a missing container, which counts as 0 levels.
    if (PlayerPrefsHandler::CurrentLevel() >= count) gameObject()->SetActive(false);
}

void LevelToStartPointInMap::ShowUI() {
    UIController* hud = UIController::Instance();
    if (!hud) return;
    if (levelModeType == GameModeType::Stunt) {
        hud->ShowStuntLevelToStartUI();
        return;
    }
    // Racing markers end here, with no panel to show.
    if (levelModeType != GameModeType::OpenWorld) return;
    const LevelDetailsData* data = CurrentLevelData();
    if (!data) return;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance()) {
        if (engine::Text* reward = ui->levelReward.get()) reward->SetText("REWARD\n$ " + std::to_string(data->levelCompleteReward));
        if (engine::Text* text = ui->levelDescription.get()) text->SetText(data->levelDescription);
    }
    hud->ShowLevelToStartUI();
}

void LevelToStartPointInMap::HideUI() {
    UIController* hud = UIController::Instance();
    if (!hud) return;
    if (levelModeType == GameModeType::Stunt)
        hud->HideStuntLevelToStartUI();
    else if (levelModeType == GameModeType::OpenWorld)
        hud->HideLevelToStartUI();
}
