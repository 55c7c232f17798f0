#pragma once
// A ball joint with a twist limit about `axis` and swing limits about `swingAxis`
// and the third axis, for ragdoll limbs.
#include "engine/physics/Joint.hpp"

namespace engine {

class CharacterJoint : public Joint {
    SKY_COMPONENT(CharacterJoint, Joint)
public:
    CharacterJoint();
    Vector3 swingAxis{0, 1, 0};
    SoftJointLimit lowTwistLimit;
    SoftJointLimit highTwistLimit;
    SoftJointLimit swing1Limit;
    SoftJointLimit swing2Limit;
    SoftJointLimitSpring twistLimitSpring;
    SoftJointLimitSpring swingLimitSpring;
    bool enableProjection = false;
};

}  // namespace engine
