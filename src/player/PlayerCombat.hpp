#pragma once
// The player's close combat.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PlayerCombat : public engine::Component {
    SKY_COMPONENT(PlayerCombat, engine::Component)
public:
    // Reached from the animation hub's clip events; the behaviour comes with close combat.
    virtual void CheckForHit() {}
    virtual void Ready() {}
    // The player's death reaches close combat through the mode controller.
    virtual void Death() {}
};
