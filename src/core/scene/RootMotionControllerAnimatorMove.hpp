#pragma once
// Root-motion application.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class RootMotionControllerAnimatorMove : public engine::Component {
    SKY_COMPONENT(RootMotionControllerAnimatorMove, engine::Component)
};
