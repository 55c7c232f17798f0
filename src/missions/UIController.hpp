#pragma once
// The heads-up display.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "core/Singleton.hpp"

class UIController : public Singleton<UIController> {
    SKY_COMPONENT(UIController, Singleton<UIController>)
public:
    // Shows the control panel of the current player state; the behaviour comes with the HUD.
    virtual void TurnControlsPanelOnOff() {}
};
