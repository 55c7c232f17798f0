#pragma once
// A circle of `radius` centred on the offset.
#include "engine/physics/Collider2D.hpp"

namespace engine {

class CircleCollider2D : public Collider2D {
    SKY_COMPONENT(CircleCollider2D, Collider2D)
public:
    float radius = 0.5f;

protected:
    bool ContainsLocal(const Vector2& local) const override;
};

}  // namespace engine
