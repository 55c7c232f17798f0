/*
 * A marker component with no fields or behaviour of its own.
 */
#include "player/ProjectileSpawnPos.hpp"

SKY_DEFINE_COMPONENT(ProjectileSpawnPos) {}
