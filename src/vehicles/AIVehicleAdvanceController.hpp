#pragma once
// The damage controller of a car or motorbike.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class AIVehicleAdvanceController : public engine::Component {
    SKY_COMPONENT(AIVehicleAdvanceController, engine::Component)
};
