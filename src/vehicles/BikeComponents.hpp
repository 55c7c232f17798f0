#pragma once
// Motorbike parts.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class BikeComponents : public engine::Component {
    SKY_COMPONENT(BikeComponents, engine::Component)
};
