/*
 * Describes the collider to the physics world as an unscaled sphere; scale is applied when
 * BuildShape makes the Bullet shape.
 */
#include "engine/physics/SphereCollider.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(SphereCollider) { r.Field("radius", &SphereCollider::radius); }

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

}  // namespace engine
