/*
 * Compares squared lengths, which spares a square root; a point exactly on the rim counts as
 * inside.
 */
#include "engine/physics/CircleCollider2D.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(CircleCollider2D) { r.Field("radius", &CircleCollider2D::radius); }

bool CircleCollider2D::ContainsLocal(const Vector2& p) const { return glm::dot(p, p) <= radius * radius; }

}  // namespace engine
