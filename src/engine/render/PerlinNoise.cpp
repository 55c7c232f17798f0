#include "engine/render/PerlinNoise.hpp"

#include <algorithm>
#include <cmath>

// Our own names for stb's functions, so another copy of stb in the program cannot clash.
#define stb_perlin_noise3 skyline_stb_perlin_noise3
#define stb_perlin_noise3_seed skyline_stb_perlin_noise3_seed
#define stb_perlin_ridge_noise3 skyline_stb_perlin_ridge_noise3
#define stb_perlin_fbm_noise3 skyline_stb_perlin_fbm_noise3
#define stb_perlin_turbulence_noise3 skyline_stb_perlin_turbulence_noise3
#define stb_perlin_noise3_wrap_nonpow2 skyline_stb_perlin_noise3_wrap_nonpow2
#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace engine::Mathf {

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    // The noise repeats every 256 units; folding keeps stb's integer lattice maths in range.
    x = std::fmod(x, 256.f);
    y = std::fmod(y, 256.f);
    // stb gives about -1..1 (0 on the lattice); the game wants 0..1.
    float n = stb_perlin_noise3(x, y, 0.f, 0, 0, 0);
    return std::clamp(0.5f * (n + 1.f), 0.f, 1.f);
}

}  // namespace engine::Mathf
