#pragma once
// A plane: points p with dot(normal, p) + distance == 0. The normal side is the positive side;
// frustum planes point inward.
#include "engine/Math.hpp"
#include "engine/Ray.hpp"

#include <array>

namespace engine {

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0.f;

    Plane() = default;
    Plane(const Vector3& n, float d) : normal(SafeNormalize(n)), distance(d) {}
    Plane(const Vector3& n, const Vector3& point) : normal(SafeNormalize(n)), distance(-glm::dot(normal, point)) {}
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : Plane(glm::cross(b - a, c - a), a) {}

    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.f; }
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
    // Distance along the ray to the plane; false when parallel or behind the origin.
    bool Raycast(const Ray& ray, float& enter) const {
        float denom = glm::dot(normal, ray.direction);
        if (std::fabs(denom) < 1e-7f) {
            enter = 0.f;
            return false;
        }
        enter = -GetDistanceToPoint(ray.origin) / denom;
        return enter > 0.f;
    }
};

// Left, right, bottom, top, near, far.
using FrustumPlanes = std::array<Plane, 6>;

}  // namespace engine
