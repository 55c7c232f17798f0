/*
 * Enters the joint into the physics world on enable and takes it out on disable or destruction.
 * Through state_ it reads the force and torque that Bullet reports for body A of the constraint.
 */
#include "engine/physics/Joint.hpp"

#include "engine/Reflect.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/internal/World.hpp"

namespace engine {

using physics_internal::FromBt;
using physics_internal::World;

SKY_DEFINE_COMPONENT(Joint) {
    r.Field("connectedBody", &Joint::connectedBody);
    r.Field("anchor", &Joint::anchor);
    r.Field("axis", &Joint::axis);
    r.Field("connectedAnchor", &Joint::connectedAnchor);
    r.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    r.Field("breakForce", &Joint::breakForce);
    r.Field("breakTorque", &Joint::breakTorque);
    r.Field("enableCollision", &Joint::enableCollision);
}

Joint::Joint() = default;
// A joint destroyed while state_ is set is still known to the world, so it is removed first.
Joint::~Joint() {
    if (state_) World::Get().RemoveJoint(this);
}

void Joint::OnEnable() { World::Get().AddJoint(this); }
void Joint::OnDisable() { World::Get().RemoveJoint(this); }

// Both the state and its constraint are tested, since either may be absent; the reading is then
// zero.
Vector3 Joint::currentForce() const {
    return state_ && state_->constraint ? FromBt(state_->feedback.m_appliedForceBodyA) : Vec3::zero;
}
Vector3 Joint::currentTorque() const {
    return state_ && state_->constraint ? FromBt(state_->feedback.m_appliedTorqueBodyA) : Vec3::zero;
}

}  // namespace engine
