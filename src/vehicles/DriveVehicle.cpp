#include "vehicles/DriveVehicle.hpp"

SKY_DEFINE_COMPONENT(DriveVehicle) {}
