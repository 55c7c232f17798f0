#pragma once
// A timed grenade: it bursts into its explosion `waitTime` seconds after it starts.
#include "engine/Reflect.hpp"

class grenade : public engine::Component {
    SKY_COMPONENT(grenade, engine::Component)
public:
    engine::TemplateRef explosion;
    float waitTime = 2;
    float hitpoints = 50;

    void Start() override;

private:
    engine::Routine Fuse();
};
