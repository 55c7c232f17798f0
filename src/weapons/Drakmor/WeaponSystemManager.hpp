#pragma once
// One per scene: hands the scene's object pool and target finder to the shared registry, and
// clears the pool when it goes.
#include "engine/Reflect.hpp"

namespace Drakmor {

class WeaponSystemManager : public engine::Component {
    SKY_COMPONENT(WeaponSystemManager, engine::Component)
public:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Drakmor
