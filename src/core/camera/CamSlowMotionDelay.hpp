#pragma once
// A short slow-motion hold counted in real time; the scale then goes back to the settings'
// value (1 without settings). A new call restarts the wait.
#include "engine/Component.hpp"

class CamSlowMotionDelay : public engine::Component {
    SKY_COMPONENT(CamSlowMotionDelay, engine::Component)
public:
    float slowMotionTimeScale = 0.2f;

    void StartSlowMotionDelay(float duration);

private:
    engine::Routine SlowMotion(float duration);
};
