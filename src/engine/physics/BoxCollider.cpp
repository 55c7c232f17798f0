/*
 * Copies the local center and unscaled size into a box description; the other shape fields keep
 * their defaults.
 */
#include "engine/physics/BoxCollider.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(BoxCollider) { r.Field("size", &BoxCollider::size); }

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

}  // namespace engine
