/*
 * Works out how much of a surface the fog hides at a given distance, and puts the shared static
 * settings back to their defaults.
 */
#include "engine/render/RenderSettings.hpp"

#include "engine/Reflect.hpp"

#include <cmath>

namespace engine {

namespace {
struct RegisterFogMode {
    RegisterFogMode() {
        RegisterEnum<FogMode>({{"Linear", FogMode::Linear},
                               {"Exponential", FogMode::Exponential},
                               {"ExponentialSquared", FogMode::ExponentialSquared}});
    }
} registerFogMode;
}  // namespace

float RenderSettings::FogFactor(float d) {
    if (!fog) return 0.f;
    d = std::max(0.f, d);
    switch (fogMode) {
        case FogMode::Linear:
            // An empty or reversed range would divide by zero or flip the ramp, so fog becomes a
            // step.
            if (fogEndDistance <= fogStartDistance) return d >= fogEndDistance ? 1.f : 0.f;
            return Mathf::Clamp01((d - fogStartDistance) / (fogEndDistance - fogStartDistance));
        case FogMode::Exponential:
            return 1.f - std::exp(-fogDensity * d);
        case FogMode::ExponentialSquared:
            // Density 0.01 at distance 100 gives 1 - e^-1, about 0.63.
            return 1.f - std::exp(-(fogDensity * d) * (fogDensity * d));
    }
    return 0.f;
}

// These values repeat the initialisers in the class, so change both together.
void RenderSettings::Reset() {
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.f};
    fogMode = FogMode::ExponentialSquared;
    fogDensity = 0.01f;
    fogStartDistance = 0;
    fogEndDistance = 300;
    ambientLight = {0.2f, 0.2f, 0.2f, 1.f};
    ambientIntensity = 1;
    skybox.clear();
}

}  // namespace engine
