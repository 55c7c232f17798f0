#pragma once
// Takes effect number effectNo of the effect pool at its position when it starts.
#include "engine/Reflect.hpp"

class PoolEffectOnAwake : public engine::Component {
    SKY_COMPONENT(PoolEffectOnAwake, engine::Component)
public:
    int effectNo = 28;
    void Start() override;
};
