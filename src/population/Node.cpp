#include "population/Node.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(Node) {
    r.Field("connections", &Node::connections);
    r.Field("previousNode", &Node::previousNode);
    r.Field("nextNode", &Node::nextNode);
    r.Field("widthDistance", &Node::widthDistance);
    r.Field("trafficMode", &Node::trafficMode);
    r.Field("nodeState", &Node::nodeState);
    r.Field("mode", &Node::mode);
}
