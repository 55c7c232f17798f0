/*
 * Derives a node's light label and its route neighbours from its two chain links.
 */
#include "population/Node.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "population/WaysControl.hpp"

SKY_DEFINE_COMPONENT(Node) {
    r.Field("connections", &Node::connections);
    r.Field("previousNode", &Node::previousNode);
    r.Field("nextNode", &Node::nextNode);
    r.Field("widthDistance", &Node::widthDistance);
    r.Field("trafficMode", &Node::trafficMode);
    r.Field("nodeState", &Node::nodeState);
    r.Field("mode", &Node::mode);
    r.Method("ResetConnectionNode", &Node::ResetConnectionNode);
}

void Node::Awake() {
    // Without a next node the loaded nodeState stays.
    if (nextNode) nodeState = nextNode->GetComponent<WaysControl>() ? "NextPoint" : "PreviousPoint";
}

void Node::ResetConnectionNode() {
    auto mapNodeOf = [](engine::Transform* t) -> Lunderik::MapNode* {
        return t ? t->GetComponent<Lunderik::MapNode>() : nullptr;
    };
    // Both entries are present even when null, so index 0 means previous and 1 means next.
    connections = {mapNodeOf(previousNode.get()), mapNodeOf(nextNode.get())};
}
