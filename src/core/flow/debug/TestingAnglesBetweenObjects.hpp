#pragma once
// Developer readout: the signed angles, about each one's up, from this object's forward to its
// target and from the target's forward back to this object (degrees, -180..180).
#include "engine/Reflect.hpp"

class TestingAnglesBetweenObjects : public engine::Component {
    SKY_COMPONENT(TestingAnglesBetweenObjects, engine::Component)
public:
    engine::Ref<engine::Transform> target;
    float angleToTarget = 0;
    float angleToTargetNew = 0;
    void Update() override;
};
