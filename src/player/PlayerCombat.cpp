#include "player/PlayerCombat.hpp"

SKY_DEFINE_COMPONENT(PlayerCombat) {}
