#pragma once
// On the driving panel of the HUD: the radio comes on with the panel (the saved song the first
// time, a resume after) and goes off with it (its song saved), unless the player is wanted or
// in the pub. Nothing happens without the radio.
#include "engine/Reflect.hpp"

class VehicleControlsUiController : public engine::Component {
    SKY_COMPONENT(VehicleControlsUiController, engine::Component)
public:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
