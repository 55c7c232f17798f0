#pragma once
// A self-propelled projectile: pushed along its forward axis every frame, it turns into its
// explosion at its first contact, or disappears after `waitTime`.
#include "engine/Reflect.hpp"

namespace engine {
struct Collision;
}

class rocket : public engine::Component {
    SKY_COMPONENT(rocket, engine::Component)
public:
    float speed = 100;
    engine::TemplateRef explosion;
    float waitTime = 5;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    bool burst_ = false;
};
