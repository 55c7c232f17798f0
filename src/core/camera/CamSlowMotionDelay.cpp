/*
 * Lowers the global time scale for a stretch of real time, then restores the configured one.
 */
#include "core/camera/CamSlowMotionDelay.hpp"

#include "core/settings/GameSettings.hpp"
#include "engine/Reflect.hpp"
#include "engine/Time.hpp"

SKY_DEFINE_COMPONENT(CamSlowMotionDelay) {
    r.Field("slowMotionTimeScale", &CamSlowMotionDelay::slowMotionTimeScale);
    r.Method("StartSlowMotionDelay", &CamSlowMotionDelay::StartSlowMotionDelay);
}

void CamSlowMotionDelay::StartSlowMotionDelay(float duration) {
    // An earlier hold must stop first, or its end would restore the scale in the middle of the new
    // one.
    StopAllCoroutines();
    StartCoroutine(SlowMotion(duration));
}

engine::Routine CamSlowMotionDelay::SlowMotion(float duration) {
    engine::Time::SetTimeScale(slowMotionTimeScale);
    // Measured in real time, since scaled time would stretch the hold.
    const float start = engine::Time::realtimeSinceStartup();
    while (engine::Time::realtimeSinceStartup() - start < duration) co_await engine::NextFrame();
    const GameSettings* settings = GameSettings::Load();
    engine::Time::SetTimeScale(settings ? settings->timeScale : 1.f);
}
