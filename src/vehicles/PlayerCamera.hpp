#pragma once
// The vehicle's orbit camera: it circles its target at `distance`, looking at a point `height`
// above it, and the look axes turn it. In the simple control mode those are the pointer's own
// axes ("Mouse X", "Mouse Y"); in the touch mode the input hub's look axes (its axis names over
// its sensitivities), the same the virtual cameras get. Without a hub it reads the pointer.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Transform;
}

class PlayerCamera : public engine::Component {
    SKY_COMPONENT(PlayerCamera, engine::Component)
public:
    engine::Ref<engine::Transform> target;
    float distance = 7.f;
    float height = 1.5f;
    // Degrees per unit of look axis.
    float xSpeed = 3.f;
    float ySpeed = 2.f;
    // Pitch limits, degrees.
    float yMinLimit = -10.f;
    float yMaxLimit = 60.f;
    // The orbit now: yaw and pitch, degrees.
    float x = 0.f;
    float y = 15.f;

    // This frame's look axes for the hub's control mode.
    engine::Vector2 LookInput() const;

    void LateUpdate() override;
};
