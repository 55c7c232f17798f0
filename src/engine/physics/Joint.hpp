#pragma once
// Base of the joints: ties the body on this object to `connectedBody` (or to the
// world when none). A joint whose force or torque passes its break limit breaks:
// the components of its object get OnJointBreak(force) and the joint is removed.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <limits>

namespace engine {
namespace physics_internal {
struct JointState;
class World;
}  // namespace physics_internal

class Rigidbody;

class Joint : public Component {
    SKY_COMPONENT(Joint, Component)
public:
    Joint();
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor{0, 0, 0};  // local space of this object
    Vector3 axis{1, 0, 0};    // local space of this object
    // Local space of the connected body (world space when there is none).
    Vector3 connectedAnchor{0, 0, 0};
    bool autoConfigureConnectedAnchor = true;
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();
    bool enableCollision = false;

    // Last step's constraint force and torque on this body.
    Vector3 currentForce() const;
    Vector3 currentTorque() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class physics_internal::World;
    physics_internal::JointState* state_ = nullptr;
};

}  // namespace engine
