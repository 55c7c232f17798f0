#include "population/AIDriveVehicle.hpp"

SKY_DEFINE_COMPONENT(AIDriveVehicle) {}
