/*
 * Registers the type and adds no reflected fields or methods.
 */
#include "player/VehicleHealthSystem.hpp"

SKY_DEFINE_COMPONENT(VehicleHealthSystem) {}
