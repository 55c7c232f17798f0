#pragma once
// Scene-wide look: fog, ambient light and the sky. Plain values a front end reads.
#include "engine/Math.hpp"

#include <string>

namespace engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1.f};
    static inline float ambientIntensity = 1;
    static inline std::string skybox;  // material name; empty for none

    // How much of a surface at `distance` the fog hides, 0..1 (0 with fog off).
    static float FogFactor(float distance);
    static void Reset();
};

}  // namespace engine
