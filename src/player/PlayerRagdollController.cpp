#include "player/PlayerRagdollController.hpp"

SKY_DEFINE_COMPONENT(PlayerRagdollController) {}
