#pragma once
// Chain damage of the launcher: when enabled it links up to `NumberChain` targets of its tags
// within `Distance` in its forward cone with copies of `ChainObject`.
#include "weapons/Drakmor/DamageBase.hpp"

namespace Drakmor {

class ChainDamage : public DamageBase {
    SKY_COMPONENT(ChainDamage, DamageBase)
public:
    engine::TemplateRef ChainObject;
    int NumberChain = 5;
    float Distance = 100;
    float Direction = 0.5f;
    bool actived = false;

    void OnEnable() override;
};

}  // namespace Drakmor
