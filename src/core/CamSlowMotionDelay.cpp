/*
 * Slows the game for a given number of real seconds, then sets the time scale to 1. A new request
 * stops the running routine first, so an earlier countdown cannot end the later slowdown.
 */
#include "core/CamSlowMotionDelay.hpp"

#include "engine/Reflect.hpp"
#include "engine/Time.hpp"

SKY_DEFINE_COMPONENT(CamSlowMotionDelay) {
    r.Field("slowMotionTimeScale", &CamSlowMotionDelay::slowMotionTimeScale);
    r.Method("StartSlowMotionDelay", &CamSlowMotionDelay::StartSlowMotionDelay);
}

void CamSlowMotionDelay::StartSlowMotionDelay(float duration) {
    StopAllCoroutines();
    StartCoroutine(SlowMotion(duration));
}

engine::Routine CamSlowMotionDelay::SlowMotion(float duration) {
    engine::Time::SetTimeScale(slowMotionTimeScale);
    // Measured in real time, since scaled time would stretch the wait: at scale 0.5, 2 seconds
    // would last 4.
    const float start = engine::Time::realtimeSinceStartup();
    while (engine::Time::realtimeSinceStartup() - start < duration) co_await engine::NextFrame();
    // TODO(app-shell): the time scale of the "GameSettings" record once that record exists.
    engine::Time::SetTimeScale(1.f);
}
