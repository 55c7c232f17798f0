#pragma once
// The base of the missile launcher's launchers and movers: who fired, what is targeted and
// ignored, and the spin given to a part after a shot.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace Drakmor {

class WeaponController;
class ObjectPool;

class WeaponBase : public engine::Component {
    SKY_COMPONENT(WeaponBase, engine::Component)
public:
    engine::Ref<WeaponController> _weaponControllerInstance;
    engine::Ref<engine::GameObject> _owner;
    engine::Ref<engine::GameObject> Target;
    engine::Ref<ObjectPool> objectPool;
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<std::string> IgnoreTag;
    bool RigidbodyProjectile = false;
    engine::Vector3 TorqueSpeedAxis{0, 0, 0};
    engine::Ref<engine::GameObject> TorqueObject;

    // Found among the parents on first use.
    WeaponController* WeaponControllerInstance();
    // Who fired: the set owner, else the rack's object when there is one.
    engine::GameObject* Owner();
    void SetOwner(engine::GameObject* owner) { _owner = owner; }
    virtual void OnSpawn() {}
    bool DoDamageCheck(const engine::GameObject* object) const;

    void Awake() override;
};

}  // namespace Drakmor
