#pragma once
// Follows the children of a path object: each frame it eases its x, z and rotation toward the
// current node (faster as the frame count grows within a cycle) and moves on when close in x
// and z; its height never changes.
#include "engine/Reflect.hpp"

#include <vector>

class MoveTowardsTargetController : public engine::Component {
    SKY_COMPONENT(MoveTowardsTargetController, engine::Component)
public:
    bool doInverseMove = false;
    engine::Ref<engine::Transform> pathContainer;
    float differenceToMoveOn = 0.75f;
    int interpolationFramesCount = 30;
    std::vector<engine::Ref<engine::Transform>> nodes;
    int currentNode = 0;
    bool isArrived = false;
    int elapsedFrames = 0;

    void OnEnable() override;
    void Update() override;
    void ResetNodes(engine::Transform* path);
    void ResetAllValues();
};
