#pragma once
// Pedestrian locomotion.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class AICharacterMovementController : public engine::Component {
    SKY_COMPONENT(AICharacterMovementController, engine::Component)
public:
    // Set when the character goes limp (a web pull).
    bool isInDanger = false;
};
