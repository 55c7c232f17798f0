#pragma once
// The motorbike physics controller.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class BikeControl : public engine::Component {
    SKY_COMPONENT(BikeControl, engine::Component)
};
