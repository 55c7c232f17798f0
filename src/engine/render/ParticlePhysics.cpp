/*
 * Translates physics raycast results into the small hit record particles use, and forwards
 * gravity.
 */
#include "engine/render/ParticlePhysics.hpp"

#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"

namespace engine::ParticlePhysics {

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask, RayHit& hit) {
    RaycastHit h;
    // Particles pass through triggers: only solid things stop a spark.
    if (!Physics::Raycast(origin, direction, h, maxDistance, layerMask, QueryTriggerInteraction::Ignore)) return false;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    hit.collider = h.collider;
    // Prefers the collider's object and falls back to the hit's own. With neither, the result is
    // false although hit is already filled in.
    hit.object = h.collider ? h.collider->gameObject() : h.gameObject();
    return hit.object != nullptr;
}

Vector3 Gravity() { return Physics::gravity(); }

}  // namespace engine::ParticlePhysics
