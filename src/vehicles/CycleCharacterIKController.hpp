#pragma once
// Rider posture on two-wheelers.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class CycleCharacterIKController : public engine::Component {
    SKY_COMPONENT(CycleCharacterIKController, engine::Component)
};
