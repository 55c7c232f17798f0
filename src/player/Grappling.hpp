#pragma once
// The web line.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class Grappling : public engine::Component {
    SKY_COMPONENT(Grappling, engine::Component)
public:
    // Reached from the animation hub's clip event; the behaviour comes with the web line.
    virtual void ThrowWeb() {}
    // Lets go of an attached web line; until the web line exists nothing is ever attached.
    virtual void StopGrapple() {}
};
