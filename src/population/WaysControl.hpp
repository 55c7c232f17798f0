#pragma once
// A junction: up to four lane chains (ways) meet here. On creation it gives its way nodes
// their lane kind and its route node the ways as connections; while the player is near it
// runs its light phases (green for a phase's ways, red for the others, then amber for all).
#include "population/MapNode.hpp"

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
    // Amber time; exactly 3 while green runs.
    float TrafficWaitTimer = 3.f;
    // Labels; their count bounds the ways the phase rule looks at.
    std::vector<std::string> trafficMode{"Way1", "Way2", "Way3", "Way4"};
    std::vector<engine::Ref<Node>> waysConnected = std::vector<engine::Ref<Node>>(4);
    float waitTime = 0.f;
    engine::Ref<Lunderik::MapNode> mapNode;

    static constexpr float kAmberTime = 3.f;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The route node's connections: every set way among way 1 to way 4, in order.
    void ResetConnectionNode();
    // Writes the light state of every way listed in a phase.
    void TrafficController();

    // Way k (1..4) and its mode field; none and 0 outside that range.
    engine::Transform* Way(int k) const;
    int WayMode(int k) const;
    // The light tick (every frame; works at the tier's interval).
    static float TickInterval();
    // The cycle runs (TCActive and the player within the light radius).
    bool CycleRuns() const;
};
