#pragma once
// A road-lane node: one link of a lane chain, also a node of the map's route graph.
// The level data carries its links and lane kind; its junction writes its light state;
// traffic reads them.
#include "population/MapNode.hpp"
#include "population/PopulationEnums.hpp"

#include <string>

class Node : public Lunderik::MapNode {
    SKY_COMPONENT(Node, Lunderik::MapNode)
public:
    // Neighbours along the chain; a junction's object may stand in either place.
    engine::Ref<engine::Transform> previousNode;
    engine::Ref<engine::Transform> nextNode;
    // Lane width in metres; drivers draw their lateral offset from it.
    float widthDistance = 5.f;
    TrafficMode trafficMode = TrafficMode::Go;
    // "NextPoint" when nextNode is a junction, else "PreviousPoint".
    std::string nodeState;
    // "OnWay" one-way, "TwoWay" two-way.
    std::string mode = "OneWay";

    // The node before a junction reads "NextPoint", any other "PreviousPoint".
    void Awake() override;
    // connections = [previous, next] (a set-up action; the level data brings them).
    void ResetConnectionNode();
};
