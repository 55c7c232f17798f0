#pragma once
// A box collider: size and center in local space.
#include "engine/physics/Collider.hpp"

namespace engine {

class BoxCollider : public Collider {
    SKY_COMPONENT(BoxCollider, Collider)
public:
    Vector3 size{1, 1, 1};
    ColliderShape Shape() const override;
};

}  // namespace engine
