#pragma once
// Root-motion transform handling.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class RootMotionTransformController : public engine::Component {
    SKY_COMPONENT(RootMotionTransformController, engine::Component)
};
