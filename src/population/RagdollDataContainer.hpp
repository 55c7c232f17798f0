#pragma once
// Rider ragdoll data.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class RagdollDataContainer : public engine::Component {
    SKY_COMPONENT(RagdollDataContainer, engine::Component)
};
