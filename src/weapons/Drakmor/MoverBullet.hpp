#pragma once
// A straight projectile of the launcher: each physics step it moves along its forward axis at
// its speed, which grows toward its limit; it goes after its lifetime.
#include "weapons/Drakmor/WeaponBase.hpp"

namespace engine {
class Rigidbody;
}

namespace Drakmor {

class MoverBullet : public WeaponBase {
    SKY_COMPONENT(MoverBullet, WeaponBase)
public:
    float Lifetime = 0;
    float Speed = 80;
    float SpeedMax = 80;
    float SpeedMult = 1;
    float speedTemp = 80;
    engine::Ref<engine::Rigidbody> rigidBody;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
};

}  // namespace Drakmor
