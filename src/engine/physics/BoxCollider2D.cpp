/*
 * Compares the point with half the absolute size: (2, 1) accepts x within 1 and y within 0.5,
 * edges included.
 */
#include "engine/physics/BoxCollider2D.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(BoxCollider2D) { r.Field("size", &BoxCollider2D::size); }

bool BoxCollider2D::ContainsLocal(const Vector2& p) const {
    Vector2 h = glm::abs(size) * 0.5f;
    return std::abs(p.x) <= h.x && std::abs(p.y) <= h.y;
}

}  // namespace engine
