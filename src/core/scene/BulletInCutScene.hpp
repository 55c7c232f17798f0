#pragma once
// A bullet of a cut-scene: sounds "GunShot" when enabled and is gone on any contact.
#include "engine/Reflect.hpp"

class BulletInCutScene : public engine::Component {
    SKY_COMPONENT(BulletInCutScene, engine::Component)
public:
    void OnEnable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};
