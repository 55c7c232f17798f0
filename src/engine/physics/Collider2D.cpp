/*
 * Brings a world point into the shape's frame and leaves the answer to ContainsLocal; a disabled
 * or inactive collider contains nothing.
 */
#include "engine/physics/Collider2D.hpp"

#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Collider2D) {
    r.Field("offset", &Collider2D::offset);
    r.Field("isTrigger", &Collider2D::isTrigger);
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
    if (!isActiveAndEnabled()) return false;
    // The object's own z puts the point at its depth, so distance along z cannot leak into x and y
    // when it is tilted.
    Vector3 local = transform()->InverseTransformPoint(Vector3(point.x, point.y, transform()->position().z));
    return ContainsLocal(Vector2(local.x, local.y) - offset);
}

}  // namespace engine
