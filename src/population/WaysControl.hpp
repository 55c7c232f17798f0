#pragma once
// A junction: up to four lane chains (ways) meet here, with the light phases that govern them.
// The level data carries the ways and phases; the light cycle comes with the traffic.
#include "missions/MapNode.hpp"

#include <string>
#include <vector>

class Node;

class WaysControl : public engine::Component {
    SKY_COMPONENT(WaysControl, engine::Component)
public:
    int ways = 1;
    engine::Ref<engine::Transform> way1, way2, way3, way4;
    // 1 two-way, 0 one-way.
    int way1Mode = 0, way2Mode = 0, way3Mode = 0, way4Mode = 1;
    bool TCActive = false;
    // One entry per phase: bit j set for way j + 1.
    std::vector<int> trafficNumbers{0, 0, 0};
    int TrafficWays = 2;
    int TrafficNumber = 1;
    float TrafficTime = 0.f;
    float TrafficTimer = 0.f;
    float TrafficWaitTimer = 3.f;
    std::vector<std::string> trafficMode{"Way1", "Way2", "Way3", "Way4"};
    std::vector<engine::Ref<Node>> waysConnected = std::vector<engine::Ref<Node>>(4);
    float waitTime = 0.f;
    engine::Ref<Lunderik::MapNode> mapNode;
};
