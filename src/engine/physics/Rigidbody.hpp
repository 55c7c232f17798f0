#pragma once
// A simulated body. Colliders on its object and on its children make up its shape.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/physics/PhysicsTypes.hpp"

namespace engine {
namespace physics_internal {
struct BodyState;
class World;
}  // namespace physics_internal

class Rigidbody : public Component {
    SKY_COMPONENT(Rigidbody, Component)
public:
    Rigidbody();
    ~Rigidbody() override;

    // Tunables; changes take effect at the next step or query.
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    float maxAngularVelocity = 7.f;
    float sleepThreshold = 0.005f;
    // Centre of mass in the object's local frame (metres, unscaled); used when
    // automaticCenterOfMass is off, otherwise computed from the colliders.
    Vector3 centerOfMassLocal{0, 0, 0};
    bool automaticCenterOfMass = true;

    bool freezeRotation() const { return HasAny(constraints, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool freeze);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& w);

    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports the body (and its object) now.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    // Moves a kinematic body over the next step (pushing what it meets); teleports a dynamic one.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // Pushes away from `position`, weaker with distance, none beyond `radius` (0: no limit).
    // The direction is taken from a point `upwardsModifier` below the blast, which lifts the body.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.f, ForceMode mode = ForceMode::Force);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_internal::World;
    physics_internal::BodyState* state_ = nullptr;
    // Kept while the body is not in the world.
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
