#pragma once
// A walking path: its points in walking order.
#include "engine/Reflect.hpp"

#include <vector>

class WayPointGroup : public engine::Component {
    SKY_COMPONENT(WayPointGroup, engine::Component)
public:
    // Editor display of the path only.
    bool drawWaypoints = true;
    std::vector<engine::Ref<engine::Transform>> wayPoints;
    engine::Ref<engine::Transform> myTransform;

    void Awake() override;
};
