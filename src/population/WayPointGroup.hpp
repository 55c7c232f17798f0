#pragma once
// A walking path: its points in patrol order.
#include "engine/Reflect.hpp"

#include <vector>

class WayPointGroup : public engine::Component {
    SKY_COMPONENT(WayPointGroup, engine::Component)
public:
    std::vector<engine::Ref<engine::Transform>> wayPoints;
};
