#include "vehicles/CarComponents.hpp"

SKY_DEFINE_COMPONENT(CarComponents) {}
