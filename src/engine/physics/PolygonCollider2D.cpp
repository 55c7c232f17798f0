/*
 * Reflects the outline's points and tests whether a local-space point lies inside the outline.
 */
#include "engine/physics/PolygonCollider2D.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(PolygonCollider2D) { r.Field("points", &PolygonCollider2D::points); }

bool PolygonCollider2D::ContainsLocal(const Vector2& p) const {
    // Even-odd crossing test; works for concave outlines too.
    bool inside = false;
    size_t n = points.size();
    if (n < 3) return false;
    // j trails i and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2& a = points[i];
        const Vector2& b = points[j];
        // The first test passes only when a.y and b.y differ, so the division is never by zero.
        // For a square from 0 to 2 and point (1, 1), only the edge at x = 2 toggles, giving
        // inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

}  // namespace engine
