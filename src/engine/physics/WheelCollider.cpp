/*
 * Keeps a wheel's settings and reports its spin, pose and ground contact. The wheel joins the
 * physics world on enable and leaves it on disable, and the readers here only convert the private
 * state shared with that world.
 */
#include "engine/physics/WheelCollider.hpp"

#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/internal/World.hpp"

namespace engine {

using physics_internal::World;

SKY_DEFINE_COMPONENT(WheelCollider) {
    r.Field("mass", &WheelCollider::mass);
    r.Field("radius", &WheelCollider::radius);
    r.Field("wheelDampingRate", &WheelCollider::wheelDampingRate);
    r.Field("suspensionDistance", &WheelCollider::suspensionDistance);
    r.Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance);
    r.Field("suspensionSpring", &WheelCollider::suspensionSpring);
    r.Field("forwardFriction", &WheelCollider::forwardFriction);
    r.Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
    r.Field("motorTorque", &WheelCollider::motorTorque);
    r.Field("brakeTorque", &WheelCollider::brakeTorque);
    r.Field("steerAngle", &WheelCollider::steerAngle);
}

WheelCollider::WheelCollider() {
    suspensionSpring.spring = 35000.f;
    suspensionSpring.damper = 4500.f;
    suspensionSpring.targetPosition = 0.5f;
    sidewaysFriction.extremumSlip = 0.2f;
    sidewaysFriction.extremumValue = 1.f;
    sidewaysFriction.asymptoteSlip = 0.5f;
    sidewaysFriction.asymptoteValue = 0.75f;
    sidewaysFriction.stiffness = 1.f;
}

void WheelCollider::OnEnable() {
    // Starts hanging at full travel.
    extension_ = suspensionDistance;
    World::Get().AddWheel(this);
}

void WheelCollider::OnDisable() {
    World::Get().RemoveWheel(this);
    grounded_ = false;
    omega_ = 0;
}

// Radians per second to turns per minute: 10 gives 600 / 6.283, about 95.5.
float WheelCollider::rpm() const { return omega_ * 60.f / (2.f * Mathf::PI); }

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    Vector3 up = t->up();
    float travel = std::max(suspensionDistance * std::abs(t->lossyScale().y), 0.f);
    // In the air the wheel hangs at full travel; on the ground the cap holds if the travel has
    // since shrunk.
    float ext = grounded_ ? std::min(extension_, travel) : travel;
    position = t->TransformPoint(center) - up * ext;
    // Spin applies first, then steering, then the object's rotation, so the axle turns with the
    // steering.
    rotation = t->rotation() * AngleAxis(steerAngle, Vec3::up) * AngleAxis(spinAngle_, Vec3::right);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_ || !isActiveAndEnabled()) return false;
    // ground_ reads null once the collider is freed, while hit_.collider would still hold the old
    // pointer.
    if (hit_.collider && !ground_.get()) return false;
    hit = hit_;
    return true;
}

}  // namespace engine
