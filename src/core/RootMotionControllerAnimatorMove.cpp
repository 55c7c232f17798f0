/*
 * Defines the component with an empty reflection body, registering no members.
 */
#include "core/RootMotionControllerAnimatorMove.hpp"

SKY_DEFINE_COMPONENT(RootMotionControllerAnimatorMove) {}
