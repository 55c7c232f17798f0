/*
 * Stores a polyline as a plain point list, measures it and thins it out. Points stay in whichever
 * space useWorldSpace names, and WorldPosition converts on reading. Simplify and SimplifyPolyline
 * share one marking pass that flags the points to keep; the first then compacts its own list in
 * place, the second copies into another list.
 */
#include "engine/render/LineRenderer.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(LineRenderer) {
    r.Field("positions", &LineRenderer::positions);
    r.Field("startWidth", &LineRenderer::startWidth);
    r.Field("endWidth", &LineRenderer::endWidth);
    r.Field("widthMultiplier", &LineRenderer::widthMultiplier);
    r.Field("startColor", &LineRenderer::startColor);
    r.Field("endColor", &LineRenderer::endColor);
    r.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    r.Field("loop", &LineRenderer::loop);
    r.Field("numCapVertices", &LineRenderer::numCapVertices);
    r.Field("numCornerVertices", &LineRenderer::numCornerVertices);
    r.MethodFn("SetPositionCount", [](LineRenderer& self, const Value& v) {
        if (auto n = ValueToInt(v)) self.SetPositionCount(*n);
    });
    r.MethodFn("Simplify", [](LineRenderer& self, const Value& v) {
        if (auto t = ValueToFloat(v)) self.Simplify(*t);
    });
}

// The clamp has to come before the cast: -1 turned straight into size_t would ask for a huge list.
void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(0, count)), Vector3(0)); }

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error(this, "line position index " + std::to_string(index) + " is out of range of " +
                             std::to_string(positionCount()) + " points");
        return;
    }
    positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error(this, "line position index " + std::to_string(index) + " is out of range");
        return Vector3(0);
    }
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions = points; }

int LineRenderer::GetPositions(std::vector<Vector3>& out) const {
    out = positions;
    return positionCount();
}

// A bad index is logged by GetPosition and gives zero, which in local mode still goes through the
// transform.
Vector3 LineRenderer::WorldPosition(int index) const {
    Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform()->TransformPoint(p);
}

Bounds LineRenderer::localBounds() const {
    if (positions.empty()) return Bounds();
    // Starts from the first point, not from a default box, so the origin is not pulled in. Half
    // the wider end's width is then added on each axis: widths 1 and 3 with multiplier 2 add 3.
    Bounds b(positions[0], Vector3(0));
    for (const Vector3& p : positions) b.Encapsulate(p);
    float w = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    b.extents += Vector3(w);
    return b;
}

namespace {

float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // The ends coincide, as in a closed outline, so there is no direction to project on and the
    // division below would blow up.
    if (len2 <= 1e-12f) return Distance(p, a);
    // Clamping keeps the nearest point between the ends: for a segment from x=0 to x=10 and a
    // point at x=12, t is 1.2, becomes 1, and the distance is 2.
    float t = Mathf::Clamp01(glm::dot(p - a, ab) / len2);
    return Distance(p, a + ab * t);
}

void MarkKept(const std::vector<Vector3>& pts, float tolerance, std::vector<uint8_t>& keep,
              std::vector<std::pair<int, int>>& stack) {
    size_t n = pts.size();
    keep.assign(n, 0);
    if (n == 0) return;
    keep[0] = keep[n - 1] = 1;
    stack.clear();
    // Spans wait on an explicit stack instead of recursion, so a long line cannot exhaust the call
    // stack.
    if (n > 2) stack.emplace_back(0, static_cast<int>(n - 1));
    while (!stack.empty()) {
        auto [first, last] = stack.back();
        stack.pop_back();
        float worst = -1;
        int at = -1;
        for (int i = first + 1; i < last; ++i) {
            float d = DistanceToSegment(pts[i], pts[first], pts[last]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // The farthest point survives only when strictly beyond the tolerance, and then splits the
        // span. With (0,0), (1,0.1), (2,1), (3,0) and tolerance 0.5, the third point is 1 away and
        // kept; the second is then about 0.36 from the new span and dropped.
        if (at >= 0 && worst > tolerance) {
            keep[at] = 1;
            stack.emplace_back(first, at);
            stack.emplace_back(at, last);
        }
    }
}

}  // namespace

// The two lists must be different objects, since out is cleared before the points are copied from
// in.
void SimplifyPolyline(const std::vector<Vector3>& in, float tolerance, std::vector<Vector3>& out) {
    std::vector<uint8_t> keep;
    std::vector<std::pair<int, int>> stack;
    MarkKept(in, std::max(0.f, tolerance), keep, stack);
    out.clear();
    for (size_t i = 0; i < in.size(); ++i)
        if (keep[i]) out.push_back(in[i]);
}

void LineRenderer::Simplify(float tolerance) {
    // A negative tolerance would keep even points exactly on the line, so it counts as 0.
    MarkKept(positions, std::max(0.f, tolerance), keep_, stack_);
    size_t w = 0;
    // The write index never passes the read index, so no point is overwritten before it has been
    // looked at.
    for (size_t i = 0; i < positions.size(); ++i)
        if (keep_[i]) positions[w++] = positions[i];
    positions.resize(w);
}

}  // namespace engine
