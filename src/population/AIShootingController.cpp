#include "population/AIShootingController.hpp"

SKY_DEFINE_COMPONENT(AIShootingController) {}
