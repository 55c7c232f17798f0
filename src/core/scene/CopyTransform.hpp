#pragma once
// After every frame's updates: at the target's position plus an offset, with its rotation.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class CopyTransform : public engine::Component {
    SKY_COMPONENT(CopyTransform, engine::Component)
public:
    engine::Ref<engine::Transform> targetTransform;
    engine::Vector3 positionOffset{0, 0, 0};
    void LateUpdate() override;
};
