#include "core/scene/RootMotionTransformController.hpp"

SKY_DEFINE_COMPONENT(RootMotionTransformController) {}
