#include "population/GadgetsIKController.hpp"

SKY_DEFINE_COMPONENT(GadgetsIKController) {}
