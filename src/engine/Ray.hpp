#pragma once
// A half-line: picking rays from the camera, ray casts. Header only, so any module may use it.
#include "engine/Math.hpp"

namespace engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length (a zero direction stays zero)

    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(SafeNormalize(d)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
