#include "vehicles/CycleCharacterIKController.hpp"

SKY_DEFINE_COMPONENT(CycleCharacterIKController) {}
