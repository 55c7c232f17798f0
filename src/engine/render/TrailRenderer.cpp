/*
 * Records where an object has been as a list of timestamped world-space points, and works out
 * their ages and local bounds. Step does the regular work: it discards expired points, adds the
 * current position if the object has moved far enough, then decides on autodestruction.
 * AddPosition stamps each point with the current game time, so the list runs from oldest to
 * newest, and Step relies on that order.
 */
#include "engine/render/TrailRenderer.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/render/RenderModule.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(TrailRenderer) {
    r.Field("time", &TrailRenderer::time);
    r.Field("emitting", &TrailRenderer::emitting);
    r.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    r.Field("startWidth", &TrailRenderer::startWidth);
    r.Field("endWidth", &TrailRenderer::endWidth);
    r.Field("startColor", &TrailRenderer::startColor);
    r.Field("endColor", &TrailRenderer::endColor);
    r.Field("autodestruct", &TrailRenderer::autodestruct);
    r.Method("Clear", &TrailRenderer::Clear);
}

TrailRenderer::TrailRenderer() { RenderModule::Ensure(); }

void TrailRenderer::OnEnable() {
    if (points_.capacity() < 64) points_.reserve(64);
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error(this, "trail position index " + std::to_string(index) + " is out of range");
        return Vector3(0);
    }
    return points_[static_cast<size_t>(index)].position;
}

float TrailRenderer::GetAge(int index) const {
    if (index < 0 || index >= positionCount()) return 0;
    return static_cast<float>(Runtime::Get().time.time - points_[static_cast<size_t>(index)].born);
}

void TrailRenderer::AddPosition(const Vector3& p) { points_.push_back({p, Runtime::Get().time.time}); }

void TrailRenderer::Clear() { points_.clear(); }

Bounds TrailRenderer::localBounds() const {
    // Points are kept in world space; bounds() takes these local bounds back through the transform.
    if (points_.empty()) return Bounds();
    // Starts as a zero-size box on the first point, so only recorded points shape the result.
    Bounds b(transform()->InverseTransformPoint(points_[0].position), Vector3(0));
    for (const auto& p : points_) b.Encapsulate(transform()->InverseTransformPoint(p.position));
    return b;
}

void TrailRenderer::Step() {
    double now = Runtime::Get().time.time;
    // Expired points form a run at the front. With time at 5, a point born at 2.0 goes once the
    // clock reaches 7.0.
    size_t drop = 0;
    while (drop < points_.size() && now - points_[drop].born >= time) ++drop;
    if (drop) points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
    if (emitting && time > 0) {
        Vector3 p = transform()->position();
        if (points_.empty() || Distance(points_.back().position, p) >= minVertexDistance) AddPosition(p);
    }
    // Remembers that a point once existed, so a trail that has recorded nothing yet does not
    // destroy its object.
    if (!points_.empty()) hadPoints_ = true;
    if (autodestruct && hadPoints_ && points_.empty()) Destroy(gameObject());
}

}  // namespace engine
