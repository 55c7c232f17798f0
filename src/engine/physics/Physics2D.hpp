#pragma once
// Point tests against the flat colliders.
#include "engine/Math.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <cstdint>

namespace engine {
class Collider2D;
}

namespace engine::Physics2D {

// The most recently added active, enabled 2D collider on the masked layers that contains the point.
Collider2D* OverlapPoint(const Vector2& point, uint32_t layerMask = LayerMasks::kAllLayers);

}  // namespace engine::Physics2D
