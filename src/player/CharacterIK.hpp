#pragma once
// Hand placement by inverse kinematics.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class CharacterIK : public engine::Component {
    SKY_COMPONENT(CharacterIK, engine::Component)
};
