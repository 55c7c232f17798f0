#include "vehicles/BikeComponents.hpp"

SKY_DEFINE_COMPONENT(BikeComponents) {}
