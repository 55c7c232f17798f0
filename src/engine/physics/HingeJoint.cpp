/*
 * Registers the hinge settings and reads the angle and speed from the live Bullet constraint,
 * converted from radians to degrees. Both are 0 while there is no constraint.
 */
#include "engine/physics/HingeJoint.hpp"

#include "engine/Reflect.hpp"
#include "engine/physics/internal/World.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(HingeJoint) {
    r.Field("useLimits", &HingeJoint::useLimits);
    r.Field("limits", &HingeJoint::limits);
    r.Field("useSpring", &HingeJoint::useSpring);
    r.Field("spring", &HingeJoint::spring);
    r.Field("useMotor", &HingeJoint::useMotor);
    r.Field("motor", &HingeJoint::motor);
}

float HingeJoint::angle() const {
    if (!state_ || !state_->constraint) return 0.f;
    return static_cast<btHingeConstraint*>(state_->constraint.get())->getHingeAngle() * Mathf::Rad2Deg;
}

float HingeJoint::velocity() const {
    if (!state_ || !state_->constraint) return 0.f;
    auto* h = static_cast<btHingeConstraint*>(state_->constraint.get());
    const btRigidBody& a = h->getRigidBodyA();
    const btRigidBody& b = h->getRigidBodyB();
    // Bullet hinges turn about the z axis of their frame, hence column 2; body A's rotation takes
    // it to world space.
    btVector3 axis = a.getWorldTransform().getBasis() * h->getAFrame().getBasis().getColumn(2);
    // Only spin about the hinge counts: A at 2 and B at 0.5 radians per second give about 86
    // degrees per second.
    return (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis) * Mathf::Rad2Deg;
}

}  // namespace engine
