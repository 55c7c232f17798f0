#include "weapons/PlayerShootingController.hpp"

SKY_DEFINE_COMPONENT(PlayerShootingController) {}
