/*
 * Start launches one coroutine that waits, toggles the GFX objects by the sign of a sine wave,
 * then leaves them off and may destroy its own object.
 */
#include "player/FlickerEffect.hpp"

#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "player/MathUtilities.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(FlickerEffect) {
    using F = FlickerEffect;
    r.Field("pauzeBeforeStart", &F::pauzeBeforeStart);
    r.Field("flickerSpeedStart", &F::flickerSpeedStart);
    r.Field("flickerSpeedEnd", &F::flickerSpeedEnd);
    r.Field("Duration", &F::Duration);
    r.Field("DestroyOnFinish", &F::DestroyOnFinish);
    r.Field("GFX", &F::GFX);
}

void FlickerEffect::Start() { StartCoroutine(Flicker()); }

engine::Routine FlickerEffect::Flicker() {
    co_await engine::WaitForSeconds(pauzeBeforeStart);
    for (float t = 0; t < 1.f;) {
        const float f = MathUtilities::Coserp(flickerSpeedStart, flickerSpeedEnd, t);
        // On for the positive half of the sine. At a steady f of 15 a cycle lasts 2π/15, about
        // 0.42 s; at 35, about 0.18 s.
        const bool on = std::sin(engine::Time::time() * f) > 0.f;
        for (auto& g : GFX)
            if (g) g->SetActive(on);
        // Runs t from 0 to 1 over Duration: with 2 s and frames of 0.02 s each adds 0.01.
        t += engine::Time::deltaTime() / Duration;
        co_await engine::NextFrame();
    }
    for (auto& g : GFX)
        if (g) g->SetActive(false);
    if (DestroyOnFinish) engine::Destroy(gameObject());
}
