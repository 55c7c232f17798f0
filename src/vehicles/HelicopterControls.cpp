#include "vehicles/HelicopterControls.hpp"

SKY_DEFINE_COMPONENT(HelicopterControls) {}
