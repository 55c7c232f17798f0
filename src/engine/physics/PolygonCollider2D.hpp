#pragma once
// A simple polygon (convex or not) given by its corner points.
#include "engine/physics/Collider2D.hpp"

#include <vector>

namespace engine {

class PolygonCollider2D : public Collider2D {
    SKY_COMPONENT(PolygonCollider2D, Collider2D)
public:
    std::vector<Vector2> points;

protected:
    bool ContainsLocal(const Vector2& local) const override;
};

}  // namespace engine
