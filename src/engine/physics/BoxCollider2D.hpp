#pragma once
// A rectangle of `size` centred on the offset.
#include "engine/physics/Collider2D.hpp"

namespace engine {

class BoxCollider2D : public Collider2D {
    SKY_COMPONENT(BoxCollider2D, Collider2D)
public:
    Vector2 size{1, 1};

protected:
    bool ContainsLocal(const Vector2& local) const override;
};

}  // namespace engine
