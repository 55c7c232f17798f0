#include "core/scene/RootMotionControllerAnimatorMove.hpp"

SKY_DEFINE_COMPONENT(RootMotionControllerAnimatorMove) {}
