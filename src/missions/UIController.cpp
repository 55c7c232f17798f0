#include "missions/UIController.hpp"

#include "core/GameController.hpp"
#include "core/GameObjectsContainer.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "core/PlayerPrefsHandler.hpp"
#include "core/UIObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/ui/Text.hpp"
#include "player/HealthSystem.hpp"

#include <string>

SKY_DEFINE_COMPONENT(UIController) {
    using U = UIController;
    Singleton<U>::ReflectSingleton(r);
    r.Method("TurnControlsPanelOnOff", &U::TurnControlsPanelOnOff);
    r.Method("TurnControlPanelsCompletelyOff", &U::TurnControlPanelsCompletelyOff);
    r.Method("IncreaseBullets", &U::IncreaseBullets);
    r.Method("UseHealthKit", &U::UseHealthKit);
}

namespace {

using S = CurrentPlayerStateEnum;
using PanelRef = UIObjectsContainer::GameObjectRef;

struct PanelRow {
    S state;
    const char* name;
    PanelRef UIObjectsContainer::*panel;
};

// One row per player state that has a panel, in the registry's order of the eight.
constexpr PanelRow kPanels[] = {
    {S::Driving, "vehicleControls", &UIObjectsContainer::vehicleControls},
    {S::TPCombatMode, "tpsControlsPanel", &UIObjectsContainer::tpsControlsPanel},
    {S::Flying, "flyingControlsPanel", &UIObjectsContainer::flyingControlsPanel},
    {S::Swimming, "swimmingControlsPanel", &UIObjectsContainer::swimmingControlsPanel},
    {S::WallClimbing, "wallClimbingControlsPanel", &UIObjectsContainer::wallClimbingControlsPanel},
    {S::TPShootingMode, "shootingControlsPanel", &UIObjectsContainer::shootingControlsPanel},
    {S::CopterFlying, "helicopterFlyingControlsPanel", &UIObjectsContainer::helicopterFlyingControlsPanel},
    {S::HorseRidding, "horseRiddingControlsPanel", &UIObjectsContainer::horseRiddingControlsPanel},
};

const PanelRow* RowFor(S state) {
    for (const PanelRow& row : kPanels)
        if (row.state == state) return &row;
    return nullptr;
}

void HideAllPanels(UIObjectsContainer* ui) {
    for (const PanelRow& row : kPanels)
        if (engine::GameObject* panel = (ui->*row.panel).get()) panel->SetActive(false);
}

// Each kind once: 10 of the rifle, pistol and shotgun rounds, 5 rockets, 100 of fuel,
// 10 bottles, 5 bombs.
constexpr std::pair<BulletType, int> kBulletTopUp[] = {
    {BulletType::_5p56mm, 10}, {BulletType::_7p62mm, 10},       {BulletType::_9mm, 10},
    {BulletType::_12Gauge, 10}, {BulletType::_RPG, 5},          {BulletType::_FlameThrower, 100},
    {BulletType::_MoloTV, 10}, {BulletType::_Remoter, 5},
};

}  // namespace

engine::GameObject* UIController::PanelFor(CurrentPlayerStateEnum state) {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    const PanelRow* row = RowFor(state);
    return ui && row ? (ui->*row->panel).get() : nullptr;
}

const char* UIController::PanelName(CurrentPlayerStateEnum state) {
    const PanelRow* row = RowFor(state);
    return row ? row->name : "none";
}

const char* UIController::ShownPanelName() {
    if (!UIObjectsContainer::HasInstance()) return "none";
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    for (const PanelRow& row : kPanels)
        if (engine::GameObject* panel = (ui->*row.panel).get(); panel && panel->activeInHierarchy()) return row.name;
    return "none";
}

void UIController::ReportPanel(const char* name) {
    engine::Json& game = engine::Report::Game();
    if (game.value("panel", std::string()) != name) game["panel"] = name;
}

void UIController::Start() {
    if (GameController* flow = GameController::Instance()) flow->AssignValueToDoShowAdsOnvehiclePickupToggle();
}

void UIController::TurnControlsPanelOnOff() {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    if (!ui) {
        engine::Log::WarningOnce("hud-no-registry", "no UIObjectsContainer in the scene; the HUD shows no panel");
        return;
    }
    HideAllPanels(ui);
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    const S state = scene ? scene->CurrentPlayer().State() : S::None;
    engine::GameObject* shown = PanelFor(state);
    if (shown) shown->SetActive(true);
    ReportPanel(shown ? PanelName(state) : "none");
}

void UIController::TurnControlPanelsCompletelyOff() {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance()) HideAllPanels(ui);
    ReportPanel("none");
}

void UIController::IncreaseBullets() {
    for (auto [type, count] : kBulletTopUp) PlayerPrefsHandler::IncreaseBackUpBullets(type, count);
}

void UIController::UseHealthKit() {
    const int kits = PlayerPrefsHandler::HealthKits();
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    HealthSystem* health = player ? player->healthSystem.get() : nullptr;
    if (kits <= 0 || !health || health->CurrentHp >= health->MaxHp) return;
    health->AddHealth(health->MaxHp, false);
    PlayerPrefsHandler::SetHealthKits(kits - 1);
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::Text* text = ui->healthKitText.get()) text->SetText(std::to_string(kits - 1));
}
