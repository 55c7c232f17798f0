/*
 * Implements the rotation, vector and smoothing helpers, with angles in degrees at the interface
 * and radians only inside. Degenerate input gets a defined result instead of NaN: SafeNormalize
 * turns a vector without a usable direction into zero, and the functions that build rotations test
 * for that zero and return the identity. The functions keep no state; SmoothDamp leaves its
 * velocity with the caller, who must pass the same variable back on each step.
 */
#include "engine/Math.hpp"

namespace engine {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) without calling exp. With smoothTime 0.5 and deltaTime 0.1, omega is 4,
    // x is 0.4 and the result about 0.670.
    float expo = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed. The target is then moved to match, which is why the
    // real one is kept in `original` for the test below.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * expo;
    float out = target + (change + temp) * expo;
    // True when the step passed the real target: going from 9 to 10 with an out of 10.2, both
    // sides are true, so the value stops at 10 with velocity 0.
    if ((original - current > 0.f) == (out > original)) {
        out = original;
        velocity = deltaTime > 0 ? (out - original) / deltaTime : 0.f;
    }
    return out;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 a = SafeNormalize(axis);
    if (a == Vec3::zero) return Quaternion(1, 0, 0, 0);
    return glm::angleAxis(degrees * Mathf::Deg2Rad, a);
}

Quaternion Euler(float x, float y, float z) {
    // Applied Z first, then X, then Y.
    return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}

static float Wrap360(float d) {
    d = std::fmod(d, 360.f);
    // fmod keeps the sign, so -30 becomes 330. Results within 0.0001 of 360 become 0, so that
    // rounding noise just below zero does not read as a full turn.
    if (d < 0) d += 360.f;
    if (d >= 360.f - 1e-4f) d = 0.f;
    return d;
}

// Pitch comes from an arcsine, so it lies within 90 degrees of level: Euler(100, 0, 0) comes back
// as (80, 180, 180), the same rotation in other numbers.
Vector3 EulerAngles(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    Matrix4 m = glm::mat4_cast(q);
    // R = Ry * Rx * Rz; glm indexes m[column][row].
    float sx = Mathf::Clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Vector3 SafeNormalize(const Vector3& v) {
    float len = glm::length(v);
    // Written as a negated comparison so that a NaN length also ends up here.
    if (!(len > 1e-5f) || !std::isfinite(len)) return Vec3::zero;
    return v / len;
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    Vector3 f = SafeNormalize(forwardIn);
    if (f == Vec3::zero) return Quaternion(1, 0, 0, 0);
    Vector3 up = SafeNormalize(upIn);
    if (up == Vec3::zero) up = Vec3::up;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-5f) {
        // Up parallel to forward: pick any perpendicular.
        r = glm::cross(std::fabs(f.y) < 0.99f ? Vec3::up : Vec3::forward, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (a == Vec3::zero || b == Vec3::zero) return Quaternion(1, 0, 0, 0);
    return glm::rotation(a, b);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.f);
    // acos is unreliable this close to 1, so differences below about 0.16 degrees count as none,
    // and RotateTowards then lands on its target.
    return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    float t = std::min(1.f, maxDegrees / angle);
    return glm::slerp(from, to, t);
}

float Angle(const Vector3& a, const Vector3& b) {
    float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (denom < 1e-15f) return 0.f;
    float d = Mathf::Clamp(glm::dot(a, b) / denom, -1.f, 1.f);
    return std::acos(d) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float unsignedAngle = Angle(from, to);
    // The cross product gives the side: forward to right about up is +90. Opposite vectors give a
    // zero dot product, which Sign takes as positive.
    float s = Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
    return unsignedAngle * s;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float sq = glm::dot(normal, normal);
    if (sq < 1e-12f) return v;
    // Dividing by the squared length spares the caller from normalizing: (1, 2, 0) with normal (0,
    // 2, 0) gives (1, 0, 0).
    return v - normal * (glm::dot(v, normal) / sq);
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float sq = SqrMagnitude(v);
    if (sq > maxLength * maxLength) return SafeNormalize(v) * maxLength;
    return v;
}

Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
    Vector3 d = target - cur;
    float len = glm::length(d);
    if (len <= maxDelta || len < 1e-9f) return target;
    return cur + d / len * maxDelta;
}

Color LerpColor(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine
