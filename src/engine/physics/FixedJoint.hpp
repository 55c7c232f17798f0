#pragma once
// Holds the body where it is relative to the connected body (or the world).
#include "engine/physics/Joint.hpp"

namespace engine {

class FixedJoint : public Joint {
    SKY_COMPONENT(FixedJoint, Joint)
};

}  // namespace engine
