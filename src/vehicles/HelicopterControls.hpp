#pragma once
// Helicopter controller and damage.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class HelicopterControls : public engine::Component {
    SKY_COMPONENT(HelicopterControls, engine::Component)
};
