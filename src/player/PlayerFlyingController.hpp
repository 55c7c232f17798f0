#pragma once
// Jet-pack flying.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PlayerFlyingController : public engine::Component {
    SKY_COMPONENT(PlayerFlyingController, engine::Component)
public:
    // The player's death in the air; the behaviour comes with flying.
    virtual void Death() {}
    // The gun in hand shown or hidden in flight (the weapon wheel's choice); the hand and foot
    // effects that go with it come with flying.
    virtual void ShowWeapons();
    virtual void HideWeapons();
};
