#pragma once
// Swimming.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PlayerSwimmingController : public engine::Component {
    SKY_COMPONENT(PlayerSwimmingController, engine::Component)
};
