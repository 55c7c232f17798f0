#pragma once
// A missile's flight: forward at its speed with a random wobble each physics step, turning
// toward its target while the target stays in front, optionally searching targets itself,
// and bursting half a second before its lifetime ends.
#include "engine/Math.hpp"
#include "weapons/Drakmor/WeaponBase.hpp"

namespace engine {
class Rigidbody;
}

namespace Drakmor {

class MoverMissile : public WeaponBase {
    SKY_COMPONENT(MoverMissile, WeaponBase)
public:
    float Damping = 3;
    float Speed = 80;
    float SpeedMax = 80;
    float SpeedMult = 1;
    engine::Vector3 Noise{20, 20, 20};
    float TargetLockDirection = 0.5f;
    int DistanceLock = 70;
    int DurationLock = 40;
    bool Seeker = false;
    float LifeTime = 5;
    bool locked = false;
    int timetorock = 0;
    float timeCount = 0;
    float speedTemp = 80;
    engine::Ref<engine::Rigidbody> rigidBody;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    bool Dormant() const;
    void SeekTarget();
};

}  // namespace Drakmor
