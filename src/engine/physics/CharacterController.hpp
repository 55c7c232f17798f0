#pragma once
// A capsule moved by displacement: it slides along walls, climbs steps up to
// stepOffset and walkable slopes up to slopeLimit, and reports what it touched.
// Other bodies meet it as a kinematic capsule.
#include "engine/physics/Collider.hpp"

namespace engine {

class CharacterController : public Collider {
    SKY_COMPONENT(CharacterController, Collider)
public:
    float radius = 0.5f;
    float height = 2.f;
    float slopeLimit = 45.f;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;
    bool enableOverlapRecovery = true;
    bool detectCollisions = true;

    CollisionFlags Move(const Vector3& motion);
    // Moves at `speed` (metres per second, y ignored) with gravity; true when grounded.
    bool SimpleMove(const Vector3& speed);

    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    Vector3 velocity() const { return velocity_; }

    ColliderShape Shape() const override;

private:
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_{0, 0, 0};
    float fallSpeed_ = 0.f;
};

}  // namespace engine
