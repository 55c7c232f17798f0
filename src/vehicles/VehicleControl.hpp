#pragma once
// The car physics controller.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class VehicleControl : public engine::Component {
    SKY_COMPONENT(VehicleControl, engine::Component)
};
