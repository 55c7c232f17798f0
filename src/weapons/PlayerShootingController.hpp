#pragma once
// Shooting-mode movement and aiming.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PlayerShootingController : public engine::Component {
    SKY_COMPONENT(PlayerShootingController, engine::Component)
};
