/*
 * Keeps a route as a flat list of nodes and an index that advances as the vehicle gets near each
 * one. CalculateNodes fills the list from the path's hierarchy, SetUpVehicleToFollowPath switches
 * the vehicle over to following, and Update moves the index on. The driving is done by AIVehicle,
 * which asks currentTarget where to go. After the last node the index equals the list size, and
 * currentTarget keeps returning that last node so the driver can stop there.
 */
#include "population/AIVehiclePathFollower.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/Node.hpp"
#include "population/VehiclePath.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"

SKY_DEFINE_COMPONENT(AIVehiclePathFollower) {
    using F = AIVehiclePathFollower;
    r.Field("_distanceToGetNextNode", &F::_distanceToGetNextNode);
    r.Field("vehiclePathToFollow", &F::vehiclePathToFollow);
    r.Field("nodes", &F::nodes);
    r.Field("currentNodeIndes", &F::currentNodeIndes);
    r.Method("CalculateNodes", &F::CalculateNodes);
    r.Method("SetUpVehicleToFollowPath", &F::SetUpVehicleToFollowPath);
}

namespace {
// A parent is added before its children and children in sibling order, so the hierarchy order is
// the driving order. An inactive child is left out together with everything below it; the starting
// transform is not tested.
void CollectNodes(engine::Transform* t, std::vector<engine::Ref<Node>>& out) {
    if (Node* node = t->gameObject()->GetComponent<Node>()) out.emplace_back(node);
    for (int i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        if (child->gameObject()->activeSelf()) CollectNodes(child, out);
    }
}
}  // namespace

VehicleScriptsContainer* AIVehiclePathFollower::VehicleScriptsContainerInstance() {
    if (!_vehicleScriptsContainer) _vehicleScriptsContainer = GetComponent<VehicleScriptsContainer>();
    return _vehicleScriptsContainer.get();
}

// currentNodeIndes is left as it was, so a newly loaded route continues from the old index.
void AIVehiclePathFollower::CalculateNodes() {
    nodes.clear();
    if (VehiclePath* path = vehiclePathToFollow.get()) CollectNodes(path->transform(), nodes);
}

engine::Transform* AIVehiclePathFollower::currentTarget() const {
    // An empty route has no target (never the slot before the first).
    if (nodes.empty()) return nullptr;
    // The index is limited to the list: with 5 nodes, -1 gives node 0 and 5 gives node 4.
    const size_t i = std::min(static_cast<size_t>(std::max(currentNodeIndes, 0)), nodes.size() - 1);
    Node* node = nodes[i].get();
    return node ? node->transform() : nullptr;
}

void AIVehiclePathFollower::Update() {
    if (!vehiclePathToFollow || currentNodeIndes < 0 || currentNodeIndes >= static_cast<int>(nodes.size())) return;
    engine::Transform* target = currentTarget();
    if (!target) return;
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    AIVehicle* driver = registry ? registry->aIVehicle.get() : GetComponent<AIVehicle>();
    // Distance is measured from the ray point when there is one, the same point the chase step
    // uses for arrival.
    engine::Transform* from = driver && driver->raycastPoint ? driver->raycastPoint.get() : transform();
    if (engine::Distance(from->position(), target->position()) >= _distanceToGetNextNode) return;
    // At most one node is passed per frame. The report below subtracts 1 to name the node just
    // reached.
    ++currentNodeIndes;
    engine::Report::Note("path node reached", {{"vehicle", gameObject()->name},
                                               {"node", currentNodeIndes - 1},
                                               {"nodes", static_cast<int>(nodes.size())},
                                               {"position", engine::Json::array({from->position().x, from->position().y,
                                                                                 from->position().z})}});
}

// Neither builds the node list nor resets the index; without nodes, currentTarget has nothing to
// return.
void AIVehiclePathFollower::SetUpVehicleToFollowPath() {
    SetEnabled(true);
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    if (!registry) return;
    if (DistanceFromPlayerController* culling = registry->distanceFromPlayerController.get()) {
        // Distance culling is switched off so that it does not act on the vehicle while it follows
        // its route.
        culling->distanceFromPlayerValue = 0;
        culling->SetEnabled(false);
    }
    if (AIVehicle* driver = registry->aIVehicle.get()) {
        driver->aIIdentity = AIIdentity::Gangster;
        driver->vehicleStatus = VehicleStatus::FollowingPath;
    }
    if (registry->vehicleType == VehicleType::TwoWheeler) {
        if (BikeComponents* seat = registry->twoWheeler.bikeComponents.get()) seat->instantiateDriverOnStart = true;
    } else if (CarComponents* seat = registry->fourWheeler.carComponents.get()) {
        seat->instantiateDriverOnStart = true;
    }
}
