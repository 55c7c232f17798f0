/*
 * Runs a tabbed overlay and the main menu's buttons. Opening and closing share one path: a press
 * starts the fade and a delayed callback, and the callback switches the menu object, the pause
 * flag and the background picture unless a later press has replaced it. Tab selection is separate
 * and works on any panel carrying the component, which is how the main menu opens its settings
 * panel on a chosen tab.
 */
#include "missions/PauseMenuController.hpp"

#include "core/base/CoroutineExtensions.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameStateController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(PauseMenuController) {
    using P = PauseMenuController;
    r.Field("currentPauseMenuPanelState", &P::currentPauseMenuPanelState);
    r.Field("randomBackgroundIndex", &P::randomBackgroundIndex);
    r.Field("backgroundsInstances", &P::backgroundsInstances);
    r.Field("normalColorForSelectionButton", &P::normalColorForSelectionButton);
    r.Field("selectedColorForSelectionButton", &P::selectedColorForSelectionButton);
    r.Field("selectionButtons", &P::selectionButtons);
    r.Field("selectionPanels", &P::selectionPanels);
    r.Method("SelectMenu", &P::SelectMenu);
    r.Method("EnableMainMenu", &P::EnableMainMenu);
    r.Method("DisableMainMenu", &P::DisableMainMenu);
    r.Method("EnableBackground", &P::EnableBackground);
    r.Method("DisableBackground", &P::DisableBackground);
    r.Method("QuitGame", &P::QuitGame);
}

SKY_DEFINE_COMPONENT(MainMenu) {
    r.Field("loadingPanel", &MainMenu::loadingPanel);
    r.Field("settingPanel", &MainMenu::settingPanel);
    r.Method("PlayButtonClicked", &MainMenu::PlayButtonClicked);
    r.Method("EnableSettingsPanel", &MainMenu::EnableSettingsPanel);
    r.Method("DisableSettingsPanel", &MainMenu::DisableSettingsPanel);
    r.Method("OpenStore", &MainMenu::OpenStore);
    r.Method("OpenSettings", &MainMenu::OpenSettings);
}

namespace {
// Gives null both for an unset button and for one whose object has no image, so callers test only
// the result.
engine::Image* ImageOf(const engine::Ref<engine::Button>& button) {
    engine::Button* b = button.get();
    return b ? b->gameObject()->GetComponent<engine::Image>() : nullptr;
}
}  // namespace

// Each enabling goes back to the first tab; a caller that wants another one has to select it
// afterwards.
void PauseMenuController::OnEnable() { SelectMenu(0); }

void PauseMenuController::SelectMenu(int index) {
    // The longer list sets the range, so a tab with only a button or only a panel is still valid.
    // With 3 panels and 4 buttons, index 7 becomes 3 and -1 becomes 0.
    const int count = static_cast<int>(std::max(selectionPanels.size(), selectionButtons.size()));
    // The zero case is handled apart because std::clamp is undefined when its upper bound, here
    // -1, lies below the lower one.
    const int clamped = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    if (clamped != index) engine::Log::Warning("pause menu: tab " + std::to_string(index) + " does not exist, showing tab " + std::to_string(clamped));
    // Must be stored before the recolouring, which reads the selected tab from this field.
    currentPauseMenuPanelState = clamped;
    UpdateButtonsColor();
    // Everything is hidden first and the chosen panel shown last, so the previously open tab need
    // not be known.
    for (const GameObjectRef& panel : selectionPanels)
        if (engine::GameObject* p = panel.get()) p->SetActive(false);
    if (clamped < static_cast<int>(selectionPanels.size()))
        if (engine::GameObject* p = selectionPanels[clamped].get()) p->SetActive(true);
    engine::Report::Game()["pauseMenu"]["tab"] = clamped;
    engine::Json detail = {{"tab", clamped}, {"asked", index}};
    if (clamped < static_cast<int>(selectionButtons.size()))
        if (engine::Image* image = ImageOf(selectionButtons[clamped])) {
            // Read back from the image after recolouring, so the report holds the colour actually
            // set.
            const engine::Color c = image->color;
            detail["colour"] = {c.r, c.g, c.b, c.a};
        }
    engine::Report::Note("pause tab selected", detail);
}

void PauseMenuController::UpdateButtonsColor() {
    for (const auto& button : selectionButtons)
        if (engine::Image* image = ImageOf(button)) image->color = normalColorForSelectionButton;
    // The range check is needed because the field is public and the selected tab may have a panel
    // but no button.
    if (currentPauseMenuPanelState >= 0 && currentPauseMenuPanelState < static_cast<int>(selectionButtons.size()))
        if (engine::Image* image = ImageOf(selectionButtons[currentPauseMenuPanelState])) image->color = selectedColorForSelectionButton;
}

void PauseMenuController::Fade() {
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, 1.5f, false);
}

namespace {
// Real and game time in the run report: the menu's delays are real, the hold is game time.
engine::Json Times(engine::Json detail = engine::Json::object()) {
    detail["real"] = engine::Time::realtimeSinceStartup();
    detail["game"] = engine::Time::time();
    return detail;
}

// The menu's object is inactive while closed, so its delays run on the scene's routine host.
void AfterRealTime(float seconds, std::function<void()> action) {
    // Without a routine host the action runs at once, so the menu opens or closes with no delay.
    if (CoroutineExtensions* host = CoroutineExtensions::Instance()) host->ReturnEventAfterTime_RealTime(seconds, std::move(action));
    else action();
}
}  // namespace

void PauseMenuController::EnableMainMenu() { OpenOrClose(true); }
void PauseMenuController::DisableMainMenu() { OpenOrClose(false); }

void PauseMenuController::OpenOrClose(bool open) {
    // A repeated press in the same direction is dropped, so it neither restarts the delay nor
    // fades again.
    if (openOrOpening_ == open) return;
    openOrOpening_ = open;
    // Each accepted press takes a new number, and only the callback holding the latest one acts.
    // Open at 0 s takes ticket 1 and close at 1 s takes ticket 2; at 2 s the first callback sees 2
    // instead of 1 and returns, and the close acts at 3 s.
    const int ticket = ++pending_;
    Fade();
    engine::Report::Note(open ? "pause menu opening" : "pause menu closing", Times());
    // The callback keeps a reference it can test rather than a bare this, as the menu may be gone
    // when the delay ends.
    engine::Ref<PauseMenuController> self(this);
    AfterRealTime(kOpenCloseDelay, [self, ticket, open] {
        PauseMenuController* menu = self.get();
        if (!menu || menu->pending_ != ticket) return;
        GameStateController* state = GameStateController::Instance();
        if (open) {
            menu->gameObject()->SetActive(true);
            if (state) state->IsTimeScalePaused = true;
            // Held from this frame on, not from the time manager's next update.
            engine::Time::SetTimeScale(0.f);
            menu->EnableBackground();
        } else {
            // Closing only clears the flag; unlike opening, it does not set the time scale itself.
            if (state) state->IsTimeScalePaused = false;
            menu->DisableBackground();
            menu->gameObject()->SetActive(false);
        }
        engine::Report::Game()["pauseMenu"]["open"] = open;
        if (open)
            engine::Report::Note("pause menu shown", Times({{"tab", menu->currentPauseMenuPanelState},
                                                           {"background", menu->randomBackgroundIndex},
                                                           {"paused", true}}));
        else
            engine::Report::Note("pause menu closed", Times());
    });
}

void PauseMenuController::EnableBackground() {
    for (const GameObjectRef& picture : backgroundsInstances)
        if (engine::GameObject* p = picture.get()) p->SetActive(false);
    // The index is kept in the field so that DisableBackground hides the same picture. With an
    // empty list the check below fails and nothing is shown.
    randomBackgroundIndex = engine::Random::Range(0, static_cast<int>(backgroundsInstances.size()));
    if (randomBackgroundIndex < static_cast<int>(backgroundsInstances.size()))
        if (engine::GameObject* p = backgroundsInstances[randomBackgroundIndex].get()) p->SetActive(true);
}

// Also registered by name, so a call on its own clears the pause flag and hides the picture while
// the menu object stays active.
void PauseMenuController::DisableBackground() {
    if (GameStateController* state = GameStateController::Instance()) state->IsTimeScalePaused = false;
    if (randomBackgroundIndex >= 0 && randomBackgroundIndex < static_cast<int>(backgroundsInstances.size()))
        if (engine::GameObject* p = backgroundsInstances[randomBackgroundIndex].get()) p->SetActive(false);
}

void PauseMenuController::QuitGame() {
    // Noted before the quit request, so the entry is made while the game is still running.
    engine::Report::Note("quit from pause menu");
    engine::Runtime::Get().Quit();
}

void MainMenu::PlayButtonClicked() {
    if (engine::GameObject* panel = loadingPanel.get()) panel->SetActive(true);
}

void MainMenu::EnableSettingsPanel() {
    if (engine::GameObject* panel = settingPanel.get()) panel->SetActive(true);
}

void MainMenu::DisableSettingsPanel() {
    if (engine::GameObject* panel = settingPanel.get()) panel->SetActive(false);
}

void MainMenu::OpenSettingPanelOn(int tab) {
    engine::GameObject* panel = settingPanel.get();
    if (!panel) return;
    panel->SetActive(true);
    // Selection has to follow activation: enabling the component selects tab 0, which would
    // replace a tab chosen earlier.
    if (auto* tabs = panel->GetComponent<PauseMenuController>()) tabs->SelectMenu(tab);
}

// These numbers follow the settings panel's own tab order, not PauseMenuPanelState, where 3 and 2
// name other tabs.
void MainMenu::OpenStore() { OpenSettingPanelOn(3); }
void MainMenu::OpenSettings() { OpenSettingPanelOn(2); }
