#include "population/ExtraRidingGadgetsController.hpp"

SKY_DEFINE_COMPONENT(ExtraRidingGadgetsController) {}
