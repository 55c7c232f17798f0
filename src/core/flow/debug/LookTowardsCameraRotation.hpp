#pragma once
// Turns its object toward the rotation of the camera rig's main camera, by frame time a frame.
#include "engine/Reflect.hpp"

class LookTowardsCameraRotation : public engine::Component {
    SKY_COMPONENT(LookTowardsCameraRotation, engine::Component)
public:
    bool doLookAtCameraDirection = true;
    void Update() override;
};
