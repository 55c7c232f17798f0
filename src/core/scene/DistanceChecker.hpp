#pragma once
// The distance between two points, kept for inspection.
#include "engine/Reflect.hpp"

class DistanceChecker : public engine::Component {
    SKY_COMPONENT(DistanceChecker, engine::Component)
public:
    engine::Ref<engine::Transform> p1, p2;
    float distance = 0;
    void Update() override;
};
