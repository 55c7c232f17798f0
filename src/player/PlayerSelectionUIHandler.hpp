#pragma once
// The selection panel's two buttons; without a selection spot in the scene a button's
// handler removes itself.
#include "engine/Reflect.hpp"

class PlayerSelectionUIHandler : public engine::Component {
    SKY_COMPONENT(PlayerSelectionUIHandler, engine::Component)
public:
    void ChangeCharacter();
    void DontChangeCharacter();
};
