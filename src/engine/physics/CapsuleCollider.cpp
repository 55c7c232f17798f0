/*
 * Copies the capsule fields into a shape description as they are; Collider::bounds() clamps the
 * direction to 0..2 and keeps the half height at least the radius.
 */
#include "engine/physics/CapsuleCollider.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(CapsuleCollider) {
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

}  // namespace engine
