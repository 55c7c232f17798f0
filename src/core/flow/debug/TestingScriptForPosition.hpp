#pragma once
// Developer readout: its position and forward, kept for inspection.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class TestingScriptForPosition : public engine::Component {
    SKY_COMPONENT(TestingScriptForPosition, engine::Component)
public:
    engine::Vector3 transformPosition{0, 0, 0};
    engine::Vector3 transformPositionForward{0, 0, 1};
    void Update() override;
};
