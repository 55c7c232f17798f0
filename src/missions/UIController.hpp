#pragma once
// The heads-up display: the control panel of the live player mode, and the HUD's buttons
// that need nothing beyond the core (ammunition top-up, health kit).
#include "core/EnumsClass.hpp"
#include "core/Singleton.hpp"

namespace engine {
class GameObject;
}

class UIController : public Singleton<UIController> {
    SKY_COMPONENT(UIController, Singleton<UIController>)
public:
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

    void Start() override;

private:
    static void ReportPanel(const char* name);
};
