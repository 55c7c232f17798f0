/*
 * Walks the object along the children of a path container, one node after another, easing position
 * in x and z and rotation towards the current node. ResetNodes gathers the nodes and restarts the
 * walk; Update advances it until the last node is reached, then lets go of the path.
 */
#include "core/scene/MoveTowardsTargetController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"

#include <cmath>

using M = MoveTowardsTargetController;

SKY_DEFINE_COMPONENT(MoveTowardsTargetController) {
    r.Field("doInverseMove", &M::doInverseMove);
    r.Field("pathContainer", &M::pathContainer);
    r.Field("differenceToMoveOn", &M::differenceToMoveOn);
    r.Field("interpolationFramesCount", &M::interpolationFramesCount);
    r.Method("ResetAllValues", &M::ResetAllValues);
}

void M::OnEnable() {
    if (pathContainer) ResetNodes(pathContainer.get());
}

// A null path leaves the node list empty, and Update then does nothing.
void M::ResetNodes(engine::Transform* path) {
    pathContainer = path;
    nodes.clear();
    if (path)
        for (int i = 0; i < path->childCount(); ++i) nodes.emplace_back(path->GetChild(i));
    if (doInverseMove) std::reverse(nodes.begin(), nodes.end());
    currentNode = 0;
    isArrived = false;
}

void M::ResetAllValues() {
    pathContainer.Reset();
    nodes.clear();
    currentNode = 0;
    isArrived = false;
}

void M::Update() {
    if (!pathContainer || nodes.empty() || isArrived) return;
    if (currentNode < 0 || currentNode >= static_cast<int>(nodes.size())) return;
    engine::Transform* node = nodes[currentNode].get();
    if (!node) return;
    // A frame count of zero or less gives a ratio of 1, which reaches the node in one step.
    const float ratio =
        interpolationFramesCount > 0 ? static_cast<float>(elapsedFrames) / static_cast<float>(interpolationFramesCount) : 1.f;
    engine::Transform* t = transform();
    t->SetRotation(glm::slerp(t->rotation(), node->rotation(), engine::Mathf::Clamp01(ratio)));
    const engine::Vector3 p = t->position(), target = node->position();
    // Each step starts from the current position, so the ratios compound: with a count of 4 they
    // run 0, 0.25, 0.5, 0.75, 1, and the distance left goes 1, 0.75, 0.375, 0.094, 0. Height is
    // kept.
    t->SetPosition({engine::Mathf::Lerp(p.x, target.x, ratio), p.y, engine::Mathf::Lerp(p.z, target.z, ratio)});
    elapsedFrames = (elapsedFrames + 1) % (interpolationFramesCount + 1);
    const engine::Vector3 now = t->position();
    if (std::fabs(now.x - target.x) < differenceToMoveOn && std::fabs(now.z - target.z) < differenceToMoveOn) {
        elapsedFrames = 0;
        if (currentNode == static_cast<int>(nodes.size()) - 1) {
            isArrived = true;
            // With the container released, enabling the object again does not restart the finished
            // path.
            pathContainer.Reset();
        } else {
            ++currentNode;
        }
    }
}
