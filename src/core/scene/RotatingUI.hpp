#pragma once
// Turns its object about its own z axis by rotationSpeed degrees every frame (not by time).
#include "engine/Reflect.hpp"

class RotatingUI : public engine::Component {
    SKY_COMPONENT(RotatingUI, engine::Component)
public:
    float rotationSpeed = 0.1f;
    void Update() override;
};
