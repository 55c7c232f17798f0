#include "player/WallClimbingController.hpp"

SKY_DEFINE_COMPONENT(WallClimbingController) {}
