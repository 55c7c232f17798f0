#pragma once
// A sphere collider; the object's largest scale axis scales the radius.
#include "engine/physics/Collider.hpp"

namespace engine {

class SphereCollider : public Collider {
    SKY_COMPONENT(SphereCollider, Collider)
public:
    float radius = 0.5f;
    ColliderShape Shape() const override;
};

}  // namespace engine
