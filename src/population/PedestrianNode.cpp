/*
 * Registers the path, spread and colour by name and adds no behaviour.
 */
#include "population/PedestrianNode.hpp"

#include "player/WayPointGroup.hpp"

SKY_DEFINE_COMPONENT(PedestrianNode) {
    r.Field("wayPointGroup", &PedestrianNode::wayPointGroup);
    r.Field("widthDistance", &PedestrianNode::widthDistance);
    r.Field("nodeColor", &PedestrianNode::nodeColor);
}
