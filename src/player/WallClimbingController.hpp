#pragma once
// Wall climbing.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"
#include "engine/Math.hpp"

class WallClimbingController : public engine::Component {
    SKY_COMPONENT(WallClimbingController, engine::Component)
public:
    // Reached from the animation hub's clip events; the behaviour comes with wall climbing.
    void StopWallClimbing() {}
    void ClimbToTopEnd() {}
    void SetVelocityFromAnimator(const engine::Vector3& /*velocity*/) {}
};
