/*
 * Shows the control panel that fits the player's state and turns HUD button presses into signals,
 * saved-data changes or calls on the player's and the menu's components. One table ties states to
 * panel fields of the UI registry, and finding, hiding and naming panels all go through it. The
 * joystick and phone buttons are refreshed separately, by a listener that OnEnable puts on the
 * player's state and OnDisable removes; the panels wait for a call to TurnControlsPanelOnOff.
 * Registry, scene and player are looked up at each use and may be absent, in which case the step
 * that needs them is skipped.
 */
#include "missions/UIController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "missions/DamageTextController.hpp"
#include "missions/PauseMenuController.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerFlyingController.hpp"
#include "services/ShowAdsController.hpp"

#include <string>

SKY_DEFINE_COMPONENT(UIController) {
    using U = UIController;
    Singleton<U>::ReflectSingleton(r);
    r.Method("TurnControlsPanelOnOff", &U::TurnControlsPanelOnOff);
    r.Method("TurnControlPanelsCompletelyOff", &U::TurnControlPanelsCompletelyOff);
    r.Method("IncreaseBullets", &U::IncreaseBullets);
    r.Method("UseHealthKit", &U::UseHealthKit);
    r.Field("lastTimeMobileButtonClicked", &U::lastTimeMobileButtonClicked);
    r.Field("mobileButtonClickedWaitTime", &U::mobileButtonClickedWaitTime);
    r.Method("CheckForJoyStickToEnable", &U::CheckForJoyStickToEnable);
    r.Method("TakeMobileOutClicked", &U::TakeMobileOutClicked);
    r.Method("PutMobileBackClicked", &U::PutMobileBackClicked);
    r.Method("EnablePauseMenu", &U::EnablePauseMenu);
    r.Method("DisablePauseMenu", &U::DisablePauseMenu);
    r.Method("TogglePauseMenu", &U::TogglePauseMenu);
    r.Method("StartLevelButtonClicked", &U::StartLevelButtonClicked);
    r.Method("CancelStartLevelButtonClicked", &U::CancelStartLevelButtonClicked);
    r.Method("StartStuntLevelButtonClicked", &U::StartStuntLevelButtonClicked);
    r.Method("CancelStuntStartLevelButtonClicked", &U::CancelStuntStartLevelButtonClicked);
    r.Method("ShowLevelToStartUI", &U::ShowLevelToStartUI);
    r.Method("HideLevelToStartUI", &U::HideLevelToStartUI);
    r.Method("ShowStuntLevelToStartUI", &U::ShowStuntLevelToStartUI);
    r.Method("HideStuntLevelToStartUI", &U::HideStuntLevelToStartUI);
    r.Method("ThrowWeb", &U::ThrowWeb);
    r.Method("HideWeapons", &U::HideWeapons);
    r.Method("ShowWeapons", &U::ShowWeapons);
    r.Method("UpdateComboNumberFromInspector", &U::UpdateComboNumberFromInspector);
    r.Method("SetQualitySettings", &U::SetQualitySettings);
    r.Method("OpenSpecialAdsOfferToTurnOffPanel", &U::OpenSpecialAdsOfferToTurnOffPanel);
}

namespace {

using S = CurrentPlayerStateEnum;
using PanelRef = UIObjectsContainer::GameObjectRef;

// The panel is a pointer to a registry member, not to an object, so the table can be constant and
// is resolved against the current registry at each use.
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

// Null for a state without a row, such as None; callers must check.
const PanelRow* RowFor(S state) {
    for (const PanelRow& row : kPanels)
        if (row.state == state) return &row;
    return nullptr;
}

// The registry must not be null; panels left unset in it are passed over.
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
    // The inner arrow binds first: row->panel gives the member pointer, which is then applied to
    // the registry. Null comes back for a missing registry, a state without a row or an unset
    // panel alike.
    return ui && row ? (ui->*row->panel).get() : nullptr;
}

const char* UIController::PanelName(CurrentPlayerStateEnum state) {
    const PanelRow* row = RowFor(state);
    return row ? row->name : "none";
}

const char* UIController::ShownPanelName() {
    if (!UIObjectsContainer::HasInstance()) return "none";
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    // A panel that is active itself but sits under a hidden parent does not count. If several are
    // shown, the table's order decides which is named.
    for (const PanelRow& row : kPanels)
        if (engine::GameObject* panel = (ui->*row.panel).get(); panel && panel->activeInHierarchy()) return row.name;
    return "none";
}

void UIController::ReportPanel(const char* name) {
    engine::Json& game = engine::Report::Game();
    // Written only on a change. A missing entry reads as an empty string, which matches no panel
    // name, so the first report is written.
    if (game.value("panel", std::string()) != name) game["panel"] = name;
}

void UIController::Start() {
    // Sets the first joystick and phone button state, since the listener runs only on a later
    // change.
    CheckForJoyStickToEnable();
    GameSignals::AdsOnVehiclePickupToggleRequested().Invoke();
    GameStateController* state = GameStateController::Instance();
    // A saved count of 0, 1 or 2 still schedules the offer, 60 seconds from now; from 3 on it no
    // longer comes. The method is given by name, so renaming it means changing this string and its
    // registration too.
    if (PlayerPrefsHandler::ShowAdsOnVehiclePickupToggleChangedCount() <= 2 && state && state->doShowAdsOnVehiclePickup)
        Invoke("OpenSpecialAdsOfferToTurnOffPanel", 60.f);
}

void UIController::OnEnable() {
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance()) {
        // Remembered so that OnDisable removes the listener from the very container it was added
        // to, whatever Instance() returns by then.
        listenedScene_ = scene;
        scene->CurrentPlayer().onStateChanged.AddListener([this] { CheckForJoyStickToEnable(); }, this);
    }
}

void UIController::OnDisable() {
    // The reference is held as a plain engine object, hence the cast; when it is null there is
    // nothing to unsubscribe from.
    if (auto* scene = dynamic_cast<GameObjectsContainer*>(listenedScene_.get()))
        scene->CurrentPlayer().onStateChanged.RemoveListeners(this);
    listenedScene_ = nullptr;
}

// A stick drawn for a keyboard and mouse is only in the way.
bool UIController::TouchControlsWanted() { return engine::Input::touchUsed() || PlayerPrefsHandler::ShowTouchControls(); }

void UIController::CheckForJoyStickToEnable() {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    // Leaves touchControlsShown_ as it was, so Update tries again on a later frame if touch was
    // used before both containers existed.
    if (!ui || !scene) return;
    const bool driving = scene->CurrentPlayer().State() == S::Driving;
    auto show = [](const PanelRef& object, bool on) {
        if (engine::GameObject* o = object.get()) o->SetActive(on);
    };
    // Records that touch controls are wanted, not that the stick is visible: while driving it can
    // be true with the stick hidden, and the state change on leaving the vehicle then brings the
    // stick.
    touchControlsShown_ = TouchControlsWanted();
    const bool stick = !driving && touchControlsShown_;
    show(ui->joystick, stick);
    engine::Json& game = engine::Report::Game();
    if (!game.contains("joystick") || game["joystick"] != stick) game["joystick"] = stick;
    show(ui->takeOutPhoneButton, !driving);
    show(ui->takeOutPhoneVehicleControlButton, driving);
}

void UIController::TakeMobileOutClicked() {
    const float now = engine::Time::time();
    // With a wait of 2, a press accepted at 10 s blocks one at 11.9 s and lets one at 12 s
    // through. An ignored press does not extend the wait, and the very low starting value lets the
    // first press pass.
    if (now - lastTimeMobileButtonClicked < mobileButtonClickedWaitTime) return;
    lastTimeMobileButtonClicked = now;
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (PlayerAdvanceController* modes = player ? player->playerAdvanceController.get() : nullptr) modes->TakeMobileOutOfPocket();
}

void UIController::RequestInterstitial() {
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(!ads->isAdmobLimited, false);
}

namespace {
PauseMenuController* ScenePauseMenu() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    return scene ? scene->pauseMenuController.get() : nullptr;
}
}  // namespace

void UIController::EnablePauseMenu() {
    if (PauseMenuController* menu = ScenePauseMenu()) menu->EnableMainMenu();
    RequestInterstitial();
}

void UIController::DisablePauseMenu() {
    if (PauseMenuController* menu = ScenePauseMenu()) menu->DisableMainMenu();
}

void UIController::TogglePauseMenu() {
    PauseMenuController* menu = ScenePauseMenu();
    if (!menu) return;
    // Goes through the same two methods as the buttons, so opening by key requests an interstitial
    // too, while closing requests none.
    if (menu->IsOpenOrOpening()) DisablePauseMenu();
    else EnablePauseMenu();
}

// The touch check stops once touch controls are recorded as wanted, so the refresh does not run
// every frame. Escape and "Cancel" share one condition: if both report the same press, the menu
// toggles once instead of opening and closing again.
void UIController::Update() {
    // The first finger on the screen brings the stick.
    if (!touchControlsShown_ && engine::Input::touchUsed()) CheckForJoyStickToEnable();
    // "Cancel" is Escape and a controller's Start; the window keeps the Escape that only frees a
    // captured mouse. The pause menu's own tab holds the quit entry.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) || engine::Input::GetButtonDown("Cancel")) TogglePauseMenu();
}

// The press goes out as a hang-up request; unlike the stunt start below, the level panel is not
// hidden here.
void UIController::StartLevelButtonClicked() {
    GameSignals::CallHangUpRequested().Invoke();
    RequestInterstitial();
}

void UIController::StartStuntLevelButtonClicked() {
    GameSignals::StuntLevelStartRequested().Invoke();
    RequestInterstitial();
    HideStuntLevelToStartUI();
}

namespace {
// Taking the registry member as an argument lets one helper serve the level, stunt and offer
// panels. A missing registry or an unset panel is passed over silently.
void ShowPanel(UIObjectsContainer::GameObjectRef UIObjectsContainer::*panel, bool on) {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* o = (ui->*panel).get()) o->SetActive(on);
}
}  // namespace

void UIController::ShowLevelToStartUI() { ShowPanel(&UIObjectsContainer::levelToStartPanel, true); }
void UIController::HideLevelToStartUI() { ShowPanel(&UIObjectsContainer::levelToStartPanel, false); }
void UIController::ShowStuntLevelToStartUI() { ShowPanel(&UIObjectsContainer::stuntLevelToStartPanel, true); }
void UIController::HideStuntLevelToStartUI() { ShowPanel(&UIObjectsContainer::stuntLevelToStartPanel, false); }

void UIController::ThrowWeb() {
    GameStateController* state = GameStateController::Instance();
    // Without a game state controller the throw is refused, just as when canShootWeb is off.
    if (state && state->canShootWeb) GameSignals::WebThrowRequested().Invoke();
}

void UIController::SetThrowWebButtonColor(const engine::Color& color) {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        for (const engine::Ref<engine::Image>& image : ui->throwWebButtons)
            if (engine::Image* i = image.get()) i->color = color;
}

namespace {
// The player's flying controller takes the weapon choice while flying once it has one.
void AskFlyingController(const char* method) {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    PlayerFlyingController* flying = player ? player->playerFlyingController.get() : nullptr;
    // The method is called by name, and a false result means the controller did not take it. The
    // warning key contains the name, so HideWeapons and ShowWeapons are each logged once. Having
    // no player or no flying controller is not reported.
    if (flying && !flying->CallMethod(method)) engine::Log::WarningOnce(std::string("hud-") + method, std::string("the flying controller has no ") + method + " yet");
}
}  // namespace

void UIController::HideWeapons() { AskFlyingController("HideWeapons"); }
void UIController::ShowWeapons() { AskFlyingController("ShowWeapons"); }

void UIController::UpdateComboNumberFromInspector() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (PlayerCombat* combat = player ? player->playerCombat.get() : nullptr) combat->UpdateComboNumberFromInspector();
}

void UIController::SetQualitySettings(int index) { engine::QualitySettings::SetQualityLevel(index); }

void UIController::OpenSpecialAdsOfferToTurnOffPanel() { ShowPanel(&UIObjectsContainer::SpecialAdsOfferToTurnOffPanel, true); }

void UIController::TurnControlsPanelOnOff() {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    if (!ui) {
        engine::Log::WarningOnce("hud-no-registry", "no UIObjectsContainer in the scene; the HUD shows no panel");
        return;
    }
    // Hiding everything first means the previous state need not be known, and at most one panel of
    // the table is on afterwards.
    HideAllPanels(ui);
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    // Without a scene container the state counts as None, which has no row, so all panels stay
    // hidden.
    const S state = scene ? scene->CurrentPlayer().State() : S::None;
    engine::GameObject* shown = PanelFor(state);
    if (shown) shown->SetActive(true);
    // Reports what is really shown: a state whose panel is unset in the registry gives "none", not
    // the panel's name.
    ReportPanel(shown ? PanelName(state) : "none");
}

void UIController::TurnControlPanelsCompletelyOff() {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance()) HideAllPanels(ui);
    // Reported even when there is no registry, since no panel can be shown then either.
    ReportPanel("none");
}

void UIController::IncreaseBullets() {
    // Each call adds the amounts on top of what is stored, so two calls give 20 rifle rounds and
    // 10 rockets.
    for (auto [type, count] : kBulletTopUp) PlayerPrefsHandler::IncreaseBackUpBullets(type, count);
}

void UIController::UseHealthKit() {
    const int kits = PlayerPrefsHandler::HealthKits();
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    HealthSystem* health = player ? player->healthSystem.get() : nullptr;
    // Every reason to refuse is checked before anything changes, so a press at full health costs
    // no kit.
    if (kits <= 0 || !health || health->CurrentHp >= health->MaxHp) return;
    // Must be read before AddHealth changes CurrentHp. With 35 of 100 health left, the floating
    // text says "65 HP".
    const int healed = health->MaxHp - health->CurrentHp;
    health->AddHealth(health->MaxHp, false);
    // The player needs no check of its own here: a health system was found, and it can only have
    // come from a player.
    if (DamageTextController* texts = DamageTextController::Instance())
        texts->ShowFloatingText(std::to_string(healed) + " HP", player->transform()->position() + engine::Vector3(0, 1.5f, 0),
                                engine::Color::green());
    // Cannot go below zero, as a count of 0 or less has already returned. The label below is given
    // the same number, so it matches the saved count.
    PlayerPrefsHandler::SetHealthKits(kits - 1);
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::Text* text = ui->healthKitText.get()) text->SetText(std::to_string(kits - 1));
}
