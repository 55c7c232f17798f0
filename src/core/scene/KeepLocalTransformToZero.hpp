#pragma once
// Holds its object at its parent's origin, unrotated.
#include "engine/Reflect.hpp"

class KeepLocalTransformToZero : public engine::Component {
    SKY_COMPONENT(KeepLocalTransformToZero, engine::Component)
public:
    void Update() override;
};
