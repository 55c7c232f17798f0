/*
 * Three easing curves that reshape a factor from 0 to 1 before a linear blend: quick start, slow
 * start, or slow at both ends.
 */
#pragma once
// Easing between two values; the factor is clamped to 0..1.
#include "engine/Math.hpp"

#include <cmath>

class MathUtilities {
public:
    static float Sinerp(float start, float end, float value) {
        return engine::Mathf::Lerp(start, end, std::sin(value * engine::Mathf::PI / 2.f));
    }
    // A value of 0.5 blends about 0.29 of the way.
    static float Coserp(float start, float end, float value) {
        return engine::Mathf::Lerp(start, end, 1.f - std::cos(value * engine::Mathf::PI / 2.f));
    }
    static float CoSinLerp(float start, float end, float value) {
        return engine::Mathf::Lerp(start, end, value * value * (3.f - 2.f * value));
    }
};
