/*
 * Sets the light's intensity each frame from a noise curve.
 */
#include "weapons/Lightflicker.hpp"

#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/PerlinNoise.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(Lightflicker) {
    r.Field("minFlickerIntensity", &Lightflicker::minFlickerIntensity);
    r.Field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity);
}

// Picks a random row of the noise, so lights started together do not flicker in step.
void Lightflicker::Start() { randomintensity = engine::Random::Range(0.f, 6.f); }

void Lightflicker::Update() {
    auto* mylight = GetComponent<engine::Light>();
    if (!mylight) return;
    // Clamped because Perlin noise can stray slightly outside 0 to 1, which would break the
    // intensity limits.
    const float n = std::clamp(engine::Mathf::PerlinNoise(randomintensity, engine::Time::time()), 0.f, 1.f);
    mylight->intensity = minFlickerIntensity + (maxFlickerIntensity - minFlickerIntensity) * n;
}
