#pragma once
// A pedestrian spawn spot: one way point of a walking path, with the path it belongs to.
#include "engine/Reflect.hpp"

class WayPointGroup;

class PedestrianNode : public engine::Component {
    SKY_COMPONENT(PedestrianNode, engine::Component)
public:
    engine::Ref<WayPointGroup> wayPointGroup;
    // Sideways spread in metres used when placing characters.
    float widthDistance = 5.f;
    engine::Color nodeColor{0.f, 1.f, 0.f, 1.f};
};
