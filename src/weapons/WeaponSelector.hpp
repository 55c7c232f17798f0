#pragma once
// The player's gun rack.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class WeaponSelector : public engine::Component {
    SKY_COMPONENT(WeaponSelector, engine::Component)
public:
    // Written by the player's modes: true hides the gun in hand, false shows it.
    bool hideweapons = false;
};
