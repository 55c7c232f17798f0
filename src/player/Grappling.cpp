#include "player/Grappling.hpp"

SKY_DEFINE_COMPONENT(Grappling) {}
