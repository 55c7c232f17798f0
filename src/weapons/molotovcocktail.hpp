#pragma once
// The thrown bottle: its first contact with any collider turns it into its explosion and a
// shattered bottle.
#include "engine/Reflect.hpp"

namespace engine {
struct Collision;
}

class molotovcocktail : public engine::Component {
    SKY_COMPONENT(molotovcocktail, engine::Component)
public:
    engine::TemplateRef explosion;
    float waitTime = 2;
    float hitpoints = 50;
    engine::TemplateRef brokenmodel;

    void explode();
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    bool exploded_ = false;
};
