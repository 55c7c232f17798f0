#pragma once
// Hits of non-player tracer bullets.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class NPCTracerCollisionController : public engine::Component {
    SKY_COMPONENT(NPCTracerCollisionController, engine::Component)
};
