#include "population/NPCTracerCollisionController.hpp"

SKY_DEFINE_COMPONENT(NPCTracerCollisionController) {}
