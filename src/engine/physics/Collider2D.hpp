#pragma once
// Base of the flat colliders used for point tests on scene and interface objects
// (Physics2D::OverlapPoint). Shapes lie in the object's local x-y plane.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class Collider2D : public Component {
    SKY_COMPONENT(Collider2D, Component)
public:
    Vector2 offset{0, 0};
    bool isTrigger = false;
    // Whether a world point (x, y; z ignored) lies inside the shape.
    bool OverlapPoint(const Vector2& point) const;

protected:
    // `local` is in the shape's frame (offset removed).
    virtual bool ContainsLocal(const Vector2& local) const { return false; }
};

}  // namespace engine
