#pragma once
// Turns the held gun toward the camera's shooting point while aiming or flying, and back to its
// rest rotation otherwise.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class GunDirectionController : public engine::Component {
    SKY_COMPONENT(GunDirectionController, engine::Component)
public:
    engine::Ref<engine::Transform> transformToLookAt;
    engine::Quaternion defaultRotation{1, 0, 0, 0};
    float rotationSpeed = 15;

    void Start() override;
    void FixedUpdate() override;
    // The same turn at once.
    void ForceRotation();

private:
    void Turn(float blend);
};
