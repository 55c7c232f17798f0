#pragma once
// Turns its object about its own axes by rotateTarget x speed degrees a second.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class RotateObject : public engine::Component {
    SKY_COMPONENT(RotateObject, engine::Component)
public:
    engine::Vector3 rotateTarget{0, 0, 0};
    float speed = 0;
    void Update() override;
};
