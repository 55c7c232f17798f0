#pragma once
// Combat particles of a character.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class ParticleEffectsController : public engine::Component {
    SKY_COMPONENT(ParticleEffectsController, engine::Component)
};
