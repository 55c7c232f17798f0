#pragma once
// Hand and foot targets on a gadget.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class GadgetsIKController : public engine::Component {
    SKY_COMPONENT(GadgetsIKController, engine::Component)
};
