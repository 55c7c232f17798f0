#pragma once
// Raises camera shakes: an explosion, a landing, a heavy hit.
#include "engine/Component.hpp"
#include "engine/camera/CameraTypes.hpp"

namespace engine {

class CameraImpulseSource final : public Component {
    SKY_COMPONENT(CameraImpulseSource, Component)
public:
    ImpulseDefinition impulseDefinition;
    Vector3 defaultVelocity{0.f, -1.f, 0.f};

    // At this object's position, with the default velocity.
    void GenerateImpulse();
    // The default velocity scaled by `force`.
    void GenerateImpulse(float force);
    void GenerateImpulse(const Vector3& velocity);
    void GenerateImpulseAt(const Vector3& position, const Vector3& velocity);
};

}  // namespace engine
