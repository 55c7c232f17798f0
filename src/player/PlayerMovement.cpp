#include "player/PlayerMovement.hpp"

SKY_DEFINE_COMPONENT(PlayerMovement) {}
