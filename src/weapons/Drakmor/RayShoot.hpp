#pragma once
// A ray weapon of the launcher: one ray along its forward axis (its owner ignored), an
// explosion where it hits, "ApplyDamage" to what it hit, and a trail to the hit point (or the
// ray's end); it goes after its lifetime.
#include "engine/Math.hpp"
#include "weapons/Drakmor/DamageBase.hpp"

namespace engine {
class LineRenderer;
}

namespace Drakmor {

class RayShoot : public DamageBase {
    SKY_COMPONENT(RayShoot, DamageBase)
public:
    int Range = 10000;
    engine::Vector3 AimPoint{0, 0, 0};
    engine::TemplateRef Explosion;
    float LifeTime = 1;
    engine::Ref<engine::LineRenderer> Trail;
    bool actived = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace Drakmor
