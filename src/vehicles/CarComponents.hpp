#pragma once
// Car parts: seat point, doors and driver.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class CarComponents : public engine::Component {
    SKY_COMPONENT(CarComponents, engine::Component)
};
