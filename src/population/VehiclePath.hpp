#pragma once
// One lane chain: its child objects are the chain's nodes in order. At start-up every node
// takes the lane kind of the first (which its junction set).
#include "engine/Reflect.hpp"

class VehiclePath : public engine::Component {
    SKY_COMPONENT(VehiclePath, engine::Component)
public:
    engine::Ref<engine::Transform> firstNode;
    engine::Color pathColor{1.f, 0.5f, 0.f, 1.f};

    void Start() override;
};
