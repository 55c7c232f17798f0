#include "player/PlayerFlyingController.hpp"

SKY_DEFINE_COMPONENT(PlayerFlyingController) {}
