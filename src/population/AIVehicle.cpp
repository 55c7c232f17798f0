#include "population/AIVehicle.hpp"

SKY_DEFINE_COMPONENT(AIVehicle) { r.Field("vehicleStatus", &AIVehicle::vehicleStatus); }
