#pragma once
// The pause menu.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PauseMenuController : public engine::Component {
    SKY_COMPONENT(PauseMenuController, engine::Component)
};
