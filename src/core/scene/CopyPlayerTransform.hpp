#pragma once
// Eases its object toward the player character's position and rotation each frame.
#include "engine/Reflect.hpp"

class CopyPlayerTransform : public engine::Component {
    SKY_COMPONENT(CopyPlayerTransform, engine::Component)
public:
    float positionSpeed = 2;
    float rotationSpeed = 2;
    // Both speeds follow the player body's speed; no body, no easing that frame.
    bool doUseRigidBodySpeed = false;

    void Update() override;
};
