#pragma once
// Shakes the object it sits on (the main camera) along three curves. Progress runs to `time`
// in steps of the frame time divided by `time`, so one shake lasts time * time seconds.
#include "engine/Component.hpp"
#include "engine/animation/AnimationCurve.hpp"

class CamShake : public engine::Component {
    SKY_COMPONENT(CamShake, engine::Component)
public:
    engine::AnimationCurve camShakeY;
    engine::AnimationCurve camShakeX;
    engine::AnimationCurve camShakeZ;
    float multiplier = 1;
    // Flips each axis by a random sign per shake.
    bool randomize = false;
    float time = 0.5f;

    // Starts one more shake; shakes already running go on.
    void Shake(float intensity);

private:
    engine::Routine ShakeRoutine(float intensity);
};
