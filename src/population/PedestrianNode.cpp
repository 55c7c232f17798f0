#include "population/PedestrianNode.hpp"

#include "population/WayPointGroup.hpp"

SKY_DEFINE_COMPONENT(PedestrianNode) {
    r.Field("wayPointGroup", &PedestrianNode::wayPointGroup);
    r.Field("widthDistance", &PedestrianNode::widthDistance);
    r.Field("nodeColor", &PedestrianNode::nodeColor);
}
