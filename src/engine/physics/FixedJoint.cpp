/*
 * Registers the type without adding fields to those of Joint.
 */
#include "engine/physics/FixedJoint.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(FixedJoint) {}

}  // namespace engine
