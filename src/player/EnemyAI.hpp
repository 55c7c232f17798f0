#pragma once
// The decision loop of a fighting non-player character.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "engine/Reflect.hpp"

class EnemyAI : public engine::Component {
    SKY_COMPONENT(EnemyAI, engine::Component)
public:
    // Reached from the animation hub's clip events; the behaviour comes with the enemies.
    virtual void CheckForHit() {}
    virtual void Ready() {}
    virtual void StealthDeathCallBack() {}
};
