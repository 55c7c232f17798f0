#pragma once
// The player's ragdoll.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class PlayerRagdollController : public engine::Component {
    SKY_COMPONENT(PlayerRagdollController, engine::Component)
public:
    // The ragdoll the dead player stays in; the behaviour comes with the ragdoll.
    virtual void EnableDeathFinalRagdoll() {}
};
