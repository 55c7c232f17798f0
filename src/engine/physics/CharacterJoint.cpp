/*
 * Registers the limits and springs a character joint adds to Joint, and gives the limits their
 * starting values.
 */
#include "engine/physics/CharacterJoint.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(CharacterJoint) {
    r.Field("swingAxis", &CharacterJoint::swingAxis);
    r.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    r.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    r.Field("swing1Limit", &CharacterJoint::swing1Limit);
    r.Field("swing2Limit", &CharacterJoint::swing2Limit);
    r.Field("twistLimitSpring", &CharacterJoint::twistLimitSpring);
    r.Field("swingLimitSpring", &CharacterJoint::swingLimitSpring);
    r.Field("enableProjection", &CharacterJoint::enableProjection);
}

// The four limits share one type, so their different starting values are set here. Twist starts
// lopsided, from -20 to 70, while both swings start at 40.
CharacterJoint::CharacterJoint() {
    lowTwistLimit.limit = -20.f;
    highTwistLimit.limit = 70.f;
    swing1Limit.limit = 40.f;
    swing2Limit.limit = 40.f;
}

}  // namespace engine
