#pragma once
// Base of the 3D colliders. A collider joins the nearest enabled Rigidbody on its
// object or its parents; without one it is static.
#include "engine/Bounds.hpp"
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <cstdint>
#include <vector>

namespace engine {
namespace physics_internal {
struct ColliderState;
class World;
}  // namespace physics_internal

class Rigidbody;

// What a collider asks the world to build (local space, before the object's scale).
struct ColliderShape {
    enum class Kind { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
    const std::vector<Vector3>* vertices = nullptr;
    const std::vector<int>* triangles = nullptr;
    uint64_t meshVersion = 0;
    bool convex = false;
    bool operator==(const ColliderShape& o) const {
        return kind == o.kind && center == o.center && size == o.size && radius == o.radius &&
               height == o.height && direction == o.direction && meshVersion == o.meshVersion && convex == o.convex;
    }
};

class Collider : public Component {
    SKY_COMPONENT(Collider, Component)
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    // Offset of the shape in the object's local space.
    Vector3 center{0, 0, 0};
    // Surface response (a plain stand-in for a physic material).
    float friction = 0.6f;
    float bounciness = 0.f;

    // The body this collider moves with; null when static.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider; empty while disabled or inactive.
    Bounds bounds() const;
    // The nearest point of the collider's bounds to `p` (the point itself when inside).
    Vector3 ClosestPointOnBounds(const Vector3& p) const;

    virtual ColliderShape Shape() const { return {}; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class physics_internal::World;
    physics_internal::ColliderState* state_ = nullptr;
    // Colliders that live outside the contact world (wheels) say so.
    virtual bool JoinsWorld() const { return true; }
};

}  // namespace engine
