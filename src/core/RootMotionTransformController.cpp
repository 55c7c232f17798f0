/*
 * Defines this component's reflection and registers no field or method.
 */
#include "core/RootMotionTransformController.hpp"

SKY_DEFINE_COMPONENT(RootMotionTransformController) {}
