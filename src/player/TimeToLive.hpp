#pragma once
// Ends its object's life a while after being enabled: deactivated, or removed.
#include "engine/Reflect.hpp"

class TimeToLive : public engine::Component {
    SKY_COMPONENT(TimeToLive, engine::Component)
public:
    float LifeTime = 1.f;
    bool dontDestroy = true;

    void DestroyGO();
    void OnEnable() override;
};
