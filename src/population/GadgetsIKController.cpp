#include "population/GadgetsIKController.hpp"

#include "population/Gadget.hpp"

SKY_DEFINE_COMPONENT(GadgetsIKController) { r.Field("currentGadget", &GadgetsIKController::currentGadget); }
