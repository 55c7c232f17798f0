#include "vehicles/AIVehicleAdvanceController.hpp"

SKY_DEFINE_COMPONENT(AIVehicleAdvanceController) {}
