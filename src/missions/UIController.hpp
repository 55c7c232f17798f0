#pragma once
// The heads-up display: the control panel of the live player mode (and the joystick or
// the driving phone button by state), and the HUD's buttons: phone, pause menu, health kit,
// ammunition top-up, the mission and stunt start panels, the web throw, the quality level.
#include "core/base/EnumsClass.hpp"
#include "core/base/Singleton.hpp"
#include "engine/Math.hpp"

namespace engine {
class GameObject;
}

class UIController : public Singleton<UIController> {
    SKY_COMPONENT(UIController, Singleton<UIController>)
public:
    // Game-time seconds of the last accepted phone-button press; presses within
    // mobileButtonClickedWaitTime of it are ignored.
    float lastTimeMobileButtonClicked = -1e9f;
    float mobileButtonClickedWaitTime = 2.f;

    // Hides the eight control panels, then shows the one of the current player state
    // (None shows nothing). Every player-mode change calls it.
    virtual void TurnControlsPanelOnOff();
    // Hides all eight (the player thrown out of a vehicle).
    void TurnControlPanelsCompletelyOff();
    // Tops up the stored ammunition of every bullet type.
    void IncreaseBullets();
    // Heals the player to full with one of the saved health kits.
    void UseHealthKit();

    // The panel object shown for a player state (null for None or an unset panel).
    static engine::GameObject* PanelFor(CurrentPlayerStateEnum state);
    // Its field name in the HUD registry ("none" for None).
    static const char* PanelName(CurrentPlayerStateEnum state);
    // The field name of the first control panel that is shown now ("none" when none is).
    static const char* ShownPanelName();

    // Driving: joystick and on-foot phone button hidden, the driving phone button shown;
    // every other state the reverse. Runs on every change of the player state. The joystick is
    // a touch control: it shows only once touch input is used or the saved setting asks for it.
    void CheckForJoyStickToEnable();
    static bool TouchControlsWanted();
    void TakeMobileOutClicked();
    void PutMobileBackClicked() {}
    void EnablePauseMenu();
    void DisablePauseMenu();
    // Escape or the controller's start button ("Cancel"): opens the pause menu, or closes it
    // when it is open or opening.
    void TogglePauseMenu();
    void StartLevelButtonClicked();
    void CancelStartLevelButtonClicked() { HideLevelToStartUI(); }
    void StartStuntLevelButtonClicked();
    void CancelStuntStartLevelButtonClicked() { HideStuntLevelToStartUI(); }
    void ShowLevelToStartUI();
    void HideLevelToStartUI();
    void ShowStuntLevelToStartUI();
    void HideStuntLevelToStartUI();
    void ThrowWeb();
    void SetThrowWebButtonColor(const engine::Color& color);
    void HideWeapons();
    void ShowWeapons();
    void UpdateComboNumberFromInspector();
    void SetQualitySettings(int index);
    void OpenSpecialAdsOfferToTurnOffPanel();

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void RequestInterstitial();
    engine::Ref<engine::Object> listenedScene_;
    bool touchControlsShown_ = false;
    static void ReportPanel(const char* name);
};
