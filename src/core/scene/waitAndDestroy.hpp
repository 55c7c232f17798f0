#pragma once
// Switches its object off (dontDestroy) or destroys it waitTime seconds after it is enabled.
#include "engine/Reflect.hpp"

class waitAndDestroy : public engine::Component {
    SKY_COMPONENT(waitAndDestroy, engine::Component)
public:
    float waitTime = 5;
    bool dontDestroy = false;

    void OnEnable() override;
    void DestroyGameObject();
};
