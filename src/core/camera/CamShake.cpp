/*
 * Moves the object's local position along three curves for a while and then sets it to zero. Each
 * call to Shake runs its own routine, and all of them write the same local position.
 */
#include "core/camera/CamShake.hpp"

#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(CamShake) {
    r.Field("camShakeY", &CamShake::camShakeY);
    r.Field("camShakeX", &CamShake::camShakeX);
    r.Field("camShakeZ", &CamShake::camShakeZ);
    r.Field("multiplier", &CamShake::multiplier);
    r.Field("randomize", &CamShake::randomize);
    r.Field("time", &CamShake::time);
    r.Method("Shake", &CamShake::Shake);
}

namespace {
// Values below 0.5 give -1, the rest 1, so neither sign is favoured.
float RandomSign() { return engine::Random::Value() < 0.5f ? -1.f : 1.f; }
}  // namespace

void CamShake::Shake(float intensity) { StartCoroutine(ShakeRoutine(intensity)); }

engine::Routine CamShake::ShakeRoutine(float intensity) {
    const engine::Vector3 sign = randomize ? engine::Vector3(RandomSign(), RandomSign(), RandomSign())
                                           : engine::Vector3(1, 1, 1);
    const float scale = intensity * multiplier;
    float progress = 0;
    // A non-positive time would never end.
    while (time > 0.f && progress < time) {
        // Progress runs from 0 towards time, so the curves are read over that range. The position
        // is set, not added to.
        transform()->SetLocalPosition(engine::Vector3(camShakeX.Evaluate(progress) * scale * sign.x,
                                                      camShakeY.Evaluate(progress) * scale * sign.y,
                                                      camShakeZ.Evaluate(progress) * scale * sign.z));
        // With time 0.5 and frames of 0.02 s, each step is 0.04 and the loop ends after 13 frames.
        progress += engine::Time::deltaTime() / time;
        co_await engine::NextFrame();
    }
    transform()->SetLocalPosition(engine::Vector3(0, 0, 0));
}
