#include "vehicles/BikeControl.hpp"

SKY_DEFINE_COMPONENT(BikeControl) {}
