#include "weapons/RaycastFireController.hpp"

SKY_DEFINE_COMPONENT(RaycastFireController) {}
