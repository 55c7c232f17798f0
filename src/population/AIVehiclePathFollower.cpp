#include "population/AIVehiclePathFollower.hpp"

SKY_DEFINE_COMPONENT(AIVehiclePathFollower) {}
