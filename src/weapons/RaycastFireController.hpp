#pragma once
// The scene's one hitscan shooter.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class RaycastFireController : public engine::Component {
    SKY_COMPONENT(RaycastFireController, engine::Component)
};
