#pragma once
// What particles need of the physics module: a ray on a layer mask and the world's gravity.
#include "engine/Math.hpp"

#include <cstdint>

namespace engine {
class Component;
class GameObject;
}

namespace engine::ParticlePhysics {

struct RayHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    GameObject* object = nullptr;
    Component* collider = nullptr;
};

// First hit of a ray against colliders on the masked layers (triggers ignored).
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask, RayHit& hit);
Vector3 Gravity();

}  // namespace engine::ParticlePhysics
