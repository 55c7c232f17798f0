/*
 * Describes the shared physics records and enums to the reflection system and implements the few
 * methods that are not inline. Each record binds field names to members, and the enum names are
 * registered during static initialization. The strings are the names reflection knows, so renaming
 * a member here does not require changing its string, but changing a string affects whatever looks
 * it up.
 */
#include "engine/physics/PhysicsTypes.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_RECORD(JointLimits) {
    r.Field("min", &JointLimits::min);
    r.Field("max", &JointLimits::max);
    r.Field("bounciness", &JointLimits::bounciness);
    r.Field("bounceMinVelocity", &JointLimits::bounceMinVelocity);
    r.Field("contactDistance", &JointLimits::contactDistance);
}

SKY_DEFINE_RECORD(JointSpring) {
    r.Field("spring", &JointSpring::spring);
    r.Field("damper", &JointSpring::damper);
    r.Field("targetPosition", &JointSpring::targetPosition);
}

SKY_DEFINE_RECORD(JointMotor) {
    r.Field("targetVelocity", &JointMotor::targetVelocity);
    r.Field("force", &JointMotor::force);
    r.Field("freeSpin", &JointMotor::freeSpin);
}

SKY_DEFINE_RECORD(SoftJointLimit) {
    r.Field("limit", &SoftJointLimit::limit);
    r.Field("bounciness", &SoftJointLimit::bounciness);
    r.Field("contactDistance", &SoftJointLimit::contactDistance);
}

SKY_DEFINE_RECORD(SoftJointLimitSpring) {
    r.Field("spring", &SoftJointLimitSpring::spring);
    r.Field("damper", &SoftJointLimitSpring::damper);
}

SKY_DEFINE_RECORD(WheelFrictionCurve) {
    r.Field("extremumSlip", &WheelFrictionCurve::extremumSlip);
    r.Field("extremumValue", &WheelFrictionCurve::extremumValue);
    r.Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    r.Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    r.Field("stiffness", &WheelFrictionCurve::stiffness);
}

// Both fields are layer names, not indices; they are resolved only when ApplySettings runs, so an
// unknown name shows up there.
SKY_DEFINE_RECORD(LayerPair) {
    r.Field("a", &LayerPair::a);
    r.Field("b", &LayerPair::b);
}

// The last field is a list of LayerPair, so it relies on that record's own description above.
SKY_DEFINE_RECORD(PhysicsSettings) {
    r.Field("gravity", &PhysicsSettings::gravity);
    r.Field("fixedTimestep", &PhysicsSettings::fixedTimestep);
    r.Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers);
    r.Field("solverIterations", &PhysicsSettings::solverIterations);
    r.Field("ignoreLayerCollisions", &PhysicsSettings::ignoreLayerCollisions);
}

namespace {
// The constant exists only so that its initializer runs the registrations once at static
// initialization. The order relative to other source files' initializers is not defined, so those
// should not count on these names.
const bool g_physicsEnums = [] {
    RegisterEnum<ForceMode>({{"Force", ForceMode::Force},
                             {"Acceleration", ForceMode::Acceleration},
                             {"Impulse", ForceMode::Impulse},
                             {"VelocityChange", ForceMode::VelocityChange}});
    RegisterEnum<QueryTriggerInteraction>({{"UseGlobal", QueryTriggerInteraction::UseGlobal},
                                           {"Ignore", QueryTriggerInteraction::Ignore},
                                           {"Collide", QueryTriggerInteraction::Collide}});
    RegisterEnum<RigidbodyInterpolation>({{"None", RigidbodyInterpolation::None},
                                          {"Interpolate", RigidbodyInterpolation::Interpolate},
                                          {"Extrapolate", RigidbodyInterpolation::Extrapolate}});
    RegisterEnum<CollisionDetectionMode>({{"Discrete", CollisionDetectionMode::Discrete},
                                          {"Continuous", CollisionDetectionMode::Continuous},
                                          {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
                                          {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative}});
    using RC = RigidbodyConstraints;
    // Combined masks have names beside the single axes: FreezePosition is 2 + 4 + 8 = 14,
    // FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is their sum, 126.
    RegisterEnum<RigidbodyConstraints>({{"None", RC::None},
                                        {"FreezePositionX", RC::FreezePositionX},
                                        {"FreezePositionY", RC::FreezePositionY},
                                        {"FreezePositionZ", RC::FreezePositionZ},
                                        {"FreezeRotationX", RC::FreezeRotationX},
                                        {"FreezeRotationY", RC::FreezeRotationY},
                                        {"FreezeRotationZ", RC::FreezeRotationZ},
                                        {"FreezePosition", RC::FreezePosition},
                                        {"FreezeRotation", RC::FreezeRotation},
                                        {"FreezeAll", RC::FreezeAll}});
    RegisterEnum<CollisionFlags>({{"None", CollisionFlags::None},
                                  {"Sides", CollisionFlags::Sides},
                                  {"Above", CollisionFlags::Above},
                                  {"Below", CollisionFlags::Below}});
    return true;
}();
}  // namespace

// With the default curve, slip 0.2 gives 0.5 on the rise, 0.6 gives 0.75 on the fall, and 2 gives
// the flat 0.5. The sign is dropped, so -0.2 also gives 0.5 and the caller must supply the force's
// direction.
float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::abs(slip);
    // Infinite or NaN slip takes the flat end of the curve, so neither enters the interpolation.
    if (!std::isfinite(s)) return asymptoteValue;
    // With extremumSlip at 0 only zero slip gets here, and the peak value is returned instead of
    // dividing 0 by 0.
    if (s <= extremumSlip) return extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
    // When asymptoteSlip is not above extremumSlip there is no falling stretch, and the curve
    // drops straight to asymptoteValue past the extremum. Inside the branch the divisor is
    // positive.
    if (s < asymptoteSlip && asymptoteSlip > extremumSlip)
        return extremumValue + (asymptoteValue - extremumValue) * (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    return asymptoteValue;
}

// Null for a hit that was never filled. This is the collider's own object, which can differ from
// the one owning transform, since that prefers the body.
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

}  // namespace engine
