#pragma once
// Developer readout: how far its forward points up and down (dot products with world up/down).
#include "engine/Reflect.hpp"

class TestingAngles : public engine::Component {
    SKY_COMPONENT(TestingAngles, engine::Component)
public:
    float forUpVector = 0;
    float fordownVector = 0;
    void Update() override;
};
