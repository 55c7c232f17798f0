#pragma once
// The player's on-foot movement.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PlayerMovement : public engine::Component {
    SKY_COMPONENT(PlayerMovement, engine::Component)
public:
    // Ends a glide and disables on-foot movement; reached from the mode controller, the
    // behaviour comes with on-foot movement.
    virtual void PreDisable() { SetEnabled(false); }
};
