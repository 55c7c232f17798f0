#include "vehicles/PassengersInCarController.hpp"

SKY_DEFINE_COMPONENT(PassengersInCarController) {}
