#include "player/PlayerSwimmingController.hpp"

SKY_DEFINE_COMPONENT(PlayerSwimmingController) {}
