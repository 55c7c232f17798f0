#pragma once
// Follower of a scripted path.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class AIVehiclePathFollower : public engine::Component {
    SKY_COMPONENT(AIVehiclePathFollower, engine::Component)
};
