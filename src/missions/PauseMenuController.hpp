#pragma once
// A tabbed overlay: a row of tab buttons and one panel per tab. As the pause menu it opens and
// closes behind a fade with game time held while it shows; the main menu's settings panel uses
// the same tab component.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The pause menu's tab order.
enum class PauseMenuPanelState {
    PausePanelState = 0,
    PlayerSettingsPanelState = 1,
    GameGuidePanelState = 2,
    SettingsPanelState = 3,
    StorePanelState = 4,
    RateUsPanelState = 5,
};

class PauseMenuController : public engine::Component {
    SKY_COMPONENT(PauseMenuController, engine::Component)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    // The selected tab index (another panel that uses the component has its own order).
    int currentPauseMenuPanelState = 0;
    int randomBackgroundIndex = 0;
    std::vector<GameObjectRef> backgroundsInstances;
    engine::Color normalColorForSelectionButton{1.f, 1.f, 1.f, 0.157f};
    engine::Color selectedColorForSelectionButton{0.894f, 0.408f, 0.58f, 1.f};
    std::vector<engine::Ref<engine::Button>> selectionButtons;
    std::vector<GameObjectRef> selectionPanels;

    // Real seconds between a press and the menu showing or going (the fade runs meanwhile).
    static constexpr float kOpenCloseDelay = 2.f;

    void OnEnable() override;

    // Shows the panel of `index` and colours its button; an index outside the panels is
    // clamped to the nearest one.
    void SelectMenu(int index);
    void UpdateButtonsColor();
    // The HUD's pause button: a fade now, the menu with time held 2 real s later.
    void EnableMainMenu();
    // The menu's close button: the same fade, time running again 2 real s later.
    void DisableMainMenu();
    void EnableBackground();
    void DisableBackground();
    // The pause tab's quit entry: ends the game.
    void QuitGame();
    // True from the open press until the close has taken effect.
    bool IsOpenOrOpening() const { return openOrOpening_; }

private:
    bool openOrOpening_ = false;
    // Counts presses so a delayed open or close that a later press replaced does nothing.
    int pending_ = 0;
    void Fade();
    void OpenOrClose(bool open);
};

// The main menu's buttons.
class MainMenu : public engine::Component {
    SKY_COMPONENT(MainMenu, engine::Component)
public:
    engine::Ref<engine::GameObject> loadingPanel;
    // Carries a PauseMenuController.
    engine::Ref<engine::GameObject> settingPanel;

    void PlayButtonClicked();
    void EnableSettingsPanel();
    void DisableSettingsPanel();
    // The settings panel on its tab 3.
    void OpenStore();
    // The settings panel on its tab 2.
    void OpenSettings();

private:
    void OpenSettingPanelOn(int tab);
};
