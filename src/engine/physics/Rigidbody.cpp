/*
 * Gives game code a handle on a Bullet rigid body that the physics world makes when the component
 * is enabled and takes away when it is disabled. The link is state_: while it is set, getters read
 * Bullet and setters write through unless the body is kinematic; while it is null, speeds wait in
 * velocity_ and angularVelocity_ and poses come from the Transform. Forces and torques need a
 * simulated body and are dropped otherwise. Bullet's origin for the body is its centre of mass, so
 * the object's position is found by taking the rotated com off again.
 */
#include "engine/physics/Rigidbody.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/internal/World.hpp"

namespace engine {

using physics_internal::FromBt;
using physics_internal::ToBt;
using physics_internal::World;

SKY_DEFINE_COMPONENT(Rigidbody) {
    r.Field("mass", &Rigidbody::mass);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("detectCollisions", &Rigidbody::detectCollisions);
    r.Field("constraints", &Rigidbody::constraints);
    r.Field("interpolation", &Rigidbody::interpolation);
    r.Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    r.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
    r.Field("sleepThreshold", &Rigidbody::sleepThreshold);
    // Bound to the raw field, so a value written this way does not clear automaticCenterOfMass as
    // SetCenterOfMass does.
    r.Field("centerOfMass", &Rigidbody::centerOfMassLocal);
    r.Field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass);
    r.Method("Sleep", &Rigidbody::Sleep);
    r.Method("WakeUp", &Rigidbody::WakeUp);
}

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A NaN or infinity would spread from one body to those it touches, so callers return on false and
// keep the old state.
bool CheckFinite(const Rigidbody* rb, const Vector3& v, const char* what) {
    if (Finite(v)) return true;
    Log::Warning(rb, std::string("Rigidbody: ignored a non-finite ") + what);
    return false;
}
// Inertia (world) times a vector, from Bullet's inverse inertia.
btVector3 InertiaTimes(const btRigidBody* body, const btVector3& v) {
    btMatrix3x3 inv = body->getInvInertiaTensorWorld();
    // An axis that cannot turn has an inverse of 0, which leaves the matrix without an inverse.
    // Large inertias land here too: 1e7 on each axis gives a determinant of 1e-21.
    if (std::abs(inv.determinant()) < 1e-20f) {
        const btVector3& il = body->getInvInertiaDiagLocal();
        const btMatrix3x3& R = body->getWorldTransform().getBasis();
        // In the body's own frame the tensor is diagonal, so each axis is divided by itself, and
        // one with an inverse of 0 gives 0.
        btVector3 local = R.transpose() * v;
        btVector3 out(il.x() > 0 ? local.x() / il.x() : 0, il.y() > 0 ? local.y() / il.y() : 0,
                      il.z() > 0 ? local.z() / il.z() : 0);
        return R * out;
    }
    return inv.inverse() * v;
}
}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
    // RemoveBody clears state_, so this does nothing after a normal disable.
    if (state_) World::Get().RemoveBody(this);
}

// AddBody starts the Bullet body with the stored speeds and RemoveBody saves them for a
// non-kinematic one, so motion survives a disable and enable.
void Rigidbody::OnEnable() { World::Get().AddBody(this); }
void Rigidbody::OnDisable() { World::Get().RemoveBody(this); }

void Rigidbody::SetFreezeRotation(bool freeze) {
    constraints = freeze ? (constraints | RigidbodyConstraints::FreezeRotation)
                         : (constraints & ~RigidbodyConstraints::FreezeRotation);
}

Vector3 Rigidbody::velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!CheckFinite(this, v, "velocity")) return;
    // Stored even when Bullet is not told: a held body starts with this speed once released, and a
    // disabled one when it is added.
    velocity_ = v;
    if (state_ && !state_->kinematic) {
        state_->body->setLinearVelocity(ToBt(v));
        // Bullet does not move a sleeping body, so a speed has to wake it; setting zero lets it
        // sleep on.
        if (glm::dot(v, v) > 0) state_->body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return state_ ? FromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!CheckFinite(this, w, "angular velocity")) return;
    angularVelocity_ = w;
    if (state_ && !state_->kinematic) {
        state_->body->setAngularVelocity(ToBt(w));
        if (glm::dot(w, w) > 0) state_->body->activate(true);
    }
}

Vector3 Rigidbody::centerOfMass() const {
    if (state_) return state_->com;
    // Out of the world no collider is consulted, so an automatic centre reads as the object's
    // origin.
    return automaticCenterOfMass ? Vec3::zero : centerOfMassLocal;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!CheckFinite(this, local, "centre of mass")) return;
    centerOfMassLocal = local;
    // With the automatic centre still on, RebuildBody would average the colliders and ignore the
    // value just set.
    automaticCenterOfMass = false;
}

void Rigidbody::ResetCenterOfMass() {
    automaticCenterOfMass = true;
    // com keeps its old value until RebuildBody runs and clears this flag.
    if (state_) state_->shapeDirty = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (state_) return FromBt(state_->body->getCenterOfMassPosition());
    // Rotated and moved but not scaled, as RebuildBody does with com.
    return transform()->position() + transform()->rotation() * centerOfMass();
}

Vector3 Rigidbody::position() const {
    if (!state_) return transform()->position();
    const btTransform& t = state_->body->getWorldTransform();
    // RebuildBody places the origin at P + R * com, and this undoes it: origin (0, 2, 0), no
    // rotation and com (0, 0.5, 0) give (0, 1.5, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * state_->com;
}

Quaternion Rigidbody::rotation() const {
    return state_ ? FromBt(state_->body->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
    if (!CheckFinite(this, p, "position")) return;
    // The Transform goes first, because TeleportBody reads the new pose from it.
    transform()->SetPosition(p);
    if (state_) World::Get().TeleportBody(state_);
}

void Rigidbody::SetRotation(const Quaternion& q) {
    transform()->SetRotation(q);
    if (state_) World::Get().TeleportBody(state_);
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!CheckFinite(this, p, "position")) return;
    if (!state_) {
        transform()->SetPosition(p);
        return;
    }
    // Left for the world's step to carry out; a second call before then replaces the target.
    state_->hasMovePosition = true;
    state_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!state_) {
        transform()->SetRotation(q);
        return;
    }
    state_->hasMoveRotation = true;
    state_->moveRotation = q;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!state_ || state_->kinematic || !CheckFinite(this, force, "force")) return;
    btRigidBody* b = state_->body.get();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Bullet divides by the mass, so multiplying first cancels it: 10 on a mass of 5 applies
        // 50 and accelerates by 10. The floor is the one ApplyMass uses, so the two still cancel
        // at zero mass.
        case ForceMode::Acceleration: b->applyCentralForce(f * std::max(mass, 1e-7f)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        // The linear factor keeps an axis with factor 0 still, which setting the velocity alone
        // would not.
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!state_ || state_->kinematic || !CheckFinite(this, torque, "torque")) return;
    btRigidBody* b = state_->body.get();
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // Bullet multiplies a torque by the inverse inertia, so the inertia goes in first: with 2
        // about an axis, a wanted 3 becomes a torque of 6.
        case ForceMode::Acceleration: b->applyTorque(InertiaTimes(b, t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!state_ || state_->kinematic || !CheckFinite(this, force, "force") || !CheckFinite(this, position, "point"))
        return;
    btRigidBody* b = state_->body.get();
    btVector3 f = ToBt(force);
    // Bullet wants the lever arm from the centre of mass in world axes; an arm of zero pushes
    // without turning.
    btVector3 rel = ToBt(position) - b->getCenterOfMassPosition();
    float m = std::max(mass, 1e-7f);
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * m, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // Sent as an impulse so the offset also adds spin; scaled by mass, it changes the centre's
        // speed by f.
        case ForceMode::VelocityChange: b->applyImpulse(f * m, rel); break;
    }
    b->activate(true);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (!state_ || state_->kinematic) return;
    if (!std::isfinite(explosionForce) || !std::isfinite(explosionRadius) || !std::isfinite(upwardsModifier) ||
        !Finite(explosionPosition)) {
        Log::Warning(this, "Rigidbody: ignored an explosion with non-finite values");
        return;
    }
    Vector3 com = worldCenterOfMass();
    float dist = glm::length(com - explosionPosition);
    if (explosionRadius > 0 && dist > explosionRadius) return;
    // With a radius of 10 and the centre 4 away the falloff is 0.6, and at the radius it is 0.
    // Distance is measured from the real blast point, not the lowered one.
    float falloff = explosionRadius > 0 ? 1.f - dist / explosionRadius : 1.f;
    // The push comes from a point below the blast, so bodies are thrown upward as well as out.
    Vector3 from = explosionPosition - Vec3::up * upwardsModifier;
    Vector3 dir = SafeNormalize(com - from);
    // A push point right on the centre has no direction, so the body goes up.
    if (dir == Vec3::zero) dir = Vec3::up;
    AddForce(dir * (explosionForce * falloff), mode);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (!state_) return velocity_;
    btRigidBody* b = state_->body.get();
    // Adds the spin's share to the linear speed: turning at (0, 2, 0), a point at arm (1, 0, 0)
    // gains (0, 0, -2).
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(transform()->TransformPoint(localPoint));
}

void Rigidbody::Sleep() {
    if (!state_ || state_->kinematic) return;
    btRigidBody* b = state_->body.get();
    // Cleared first, or the body would resume its old motion on waking.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (state_ && !state_->kinematic) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return state_ && !state_->kinematic && state_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
