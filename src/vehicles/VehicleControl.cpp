#include "vehicles/VehicleControl.hpp"

SKY_DEFINE_COMPONENT(VehicleControl) {}
