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

    // Where the web hit the wall; the web button writes them.
    engine::Vector3 hittedNormal{0, 0, 0};
    engine::Vector3 hittedPosition{0, 0, 0};
    // A wall rather than a floor: a unit normal's y at most 0.75.
    static bool CheckNormals(const engine::Vector3& hitNormalVector) {
        return hitNormalVector.y <= 0.75f || hitNormalVector.y > 1.1f;
    }
    // Leaves the wall without leaving climbing mode; the behaviour comes with wall climbing.
    virtual void ResetClimbingControlInBetween() {}
};
