#pragma once
// A raycast wheel of the body in its parents. Each physics step it casts a ray
// down its suspension, pushes the body with a spring-damper and grips the ground
// by slip through its friction curves. The object's up is the suspension axis,
// its forward the rolling direction.
#include "engine/physics/Collider.hpp"

namespace engine::physics_internal {
struct WheelStepper;
}

namespace engine {

class WheelCollider : public Collider {
    SKY_COMPONENT(WheelCollider, Collider)
public:
    WheelCollider();

    float mass = 20.f;
    float radius = 0.5f;
    float wheelDampingRate = 0.25f;
    float suspensionDistance = 0.3f;
    // Where suspension and tyre forces act, measured up from the resting wheel's base.
    float forceAppPointDistance = 0.f;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
    float motorTorque = 0.f;
    float brakeTorque = 0.f;
    float steerAngle = 0.f;  // degrees about the object's up

    float rpm() const;
    bool isGrounded() const { return grounded_; }
    // The share of the body's mass this wheel carries.
    float sprungMass() const { return sprungMass_; }
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // False (and `hit` untouched) when the wheel is in the air, or its ground was freed since the
    // step that found it (a level unloaded under a car).
    bool GetGroundHit(WheelHit& hit) const;
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {}

    ColliderShape Shape() const override { return {}; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    bool JoinsWorld() const override { return false; }

private:
    friend class physics_internal::World;
    friend struct physics_internal::WheelStepper;
    float omega_ = 0.f;      // spin, radians per second
    float spinAngle_ = 0.f;  // degrees
    float extension_ = 0.f;  // wheel centre below the anchor
    float sprungMass_ = 0.f;
    bool grounded_ = false;
    bool registered_ = false;
    WheelHit hit_;
    Ref<Collider> ground_;  // watches hit_.collider, which is kept across frames
};

}  // namespace engine
