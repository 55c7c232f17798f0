#pragma once
// The non-player gun holder.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class AIShootingController : public engine::Component {
    SKY_COMPONENT(AIShootingController, engine::Component)
};
