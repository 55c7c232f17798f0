#include "player/ParticleEffectsController.hpp"

SKY_DEFINE_COMPONENT(ParticleEffectsController) {}
