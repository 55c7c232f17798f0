#pragma once
// Developer readout: the text on its object shows the player's unit state ("IDLE").
#include "engine/Reflect.hpp"

class TempCurrectStateGetter : public engine::Component {
    SKY_COMPONENT(TempCurrectStateGetter, engine::Component)
public:
    void Update() override;
    void ResetCurrentState();
};
