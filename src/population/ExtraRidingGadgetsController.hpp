#pragma once
// Riding gadgets of a non-player character.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class ExtraRidingGadgetsController : public engine::Component {
    SKY_COMPONENT(ExtraRidingGadgetsController, engine::Component)
};
