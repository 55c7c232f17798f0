/*
 * Finds the 2D collider under a point by scanning the registered instances directly, without the
 * 3D world.
 */
#include "engine/physics/Physics2D.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/Collider2D.hpp"

namespace engine::Physics2D {

Collider2D* OverlapPoint(const Vector2& point, uint32_t layerMask) {
    auto& list = Collider2D::StaticType().instances;
    // Walks backwards so that the latest entry wins where colliders overlap.
    for (size_t i = list.size(); i-- > 0;) {
        auto* c = static_cast<Collider2D*>(list[i]);
        if (!c || c->IsDestroying()) continue;
        int layer = c->gameObject()->layer;
        // The range check comes first because shifting by a negative amount or by 32 is undefined.
        if (layer < 0 || layer >= 32 || !(layerMask & (1u << layer))) continue;
        if (c->OverlapPoint(point)) return c;
    }
    return nullptr;
}

}  // namespace engine::Physics2D
