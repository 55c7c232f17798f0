#pragma once
// A capsule collider: height includes both caps; direction 0 x, 1 y, 2 z.
#include "engine/physics/Collider.hpp"

namespace engine {

class CapsuleCollider : public Collider {
    SKY_COMPONENT(CapsuleCollider, Collider)
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
    ColliderShape Shape() const override;
};

}  // namespace engine
