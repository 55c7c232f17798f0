#pragma once
// Drives a non-player vehicle along a fixed route of road nodes (a racer, a mission car)
// instead of the traffic network: it keeps the node being driven to and moves on when the
// vehicle comes close. The traffic driver steers toward `currentTarget()` while its status is
// FollowingPath.
#include "engine/Reflect.hpp"

#include <vector>

class Node;
class VehiclePath;
class VehicleScriptsContainer;

class AIVehiclePathFollower : public engine::Component {
    SKY_COMPONENT(AIVehiclePathFollower, engine::Component)
public:
    float _distanceToGetNextNode = 12.f;
    engine::Ref<VehiclePath> vehiclePathToFollow;
    std::vector<engine::Ref<Node>> nodes;
    // Only ever grows; equals the node count once the last node is reached.
    int currentNodeIndes = 0;

    // The route object's own node first, then its active children depth first.
    void CalculateNodes();
    // The node being driven to, the last once the end is reached; null without nodes.
    engine::Transform* currentTarget() const;
    // Enables the follower and makes the vehicle a path-following racer that keeps its driver
    // and is never culled.
    void SetUpVehicleToFollowPath();

    VehicleScriptsContainer* VehicleScriptsContainerInstance();

    void Update() override;

private:
    engine::Ref<VehicleScriptsContainer> _vehicleScriptsContainer;
};
