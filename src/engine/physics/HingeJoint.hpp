#pragma once
// A hinge about `axis` through `anchor`, with optional limits, spring and motor.
#include "engine/physics/Joint.hpp"

namespace engine {

class HingeJoint : public Joint {
    SKY_COMPONENT(HingeJoint, Joint)
public:
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;  // targetPosition in degrees
    bool useMotor = false;
    JointMotor motor;

    // Degrees turned since the joint was made, and degrees per second.
    float angle() const;
    float velocity() const;
};

}  // namespace engine
