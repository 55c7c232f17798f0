#pragma once
// World settings and queries. Queries see the bodies as of the last step plus
// every transform moved since (they sync first). Buffers passed in are filled
// from the start; the count is returned (the buffer's size when it is full).
#include "engine/Math.hpp"
#include "engine/Ray.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace engine::Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr uint32_t kDefaultRaycastLayers = LayerMasks::kDefaultRaycastLayers;
inline constexpr uint32_t kAllLayers = LayerMasks::kAllLayers;

Vector3 gravity();
void SetGravity(const Vector3& g);
// What QueryTriggerInteraction::UseGlobal means.
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
int solverIterations();
void SetSolverIterations(int iterations);

// Gravity, fixed step, trigger default and the layer pairs that do not collide.
void ApplySettings(const PhysicsSettings& settings);
// Loads a PhysicsSettings data asset by name and applies it; false (reported) when missing.
bool LoadSettings(const std::string& dataAssetName);

// Contacts between the two colliders are skipped (or allowed again).
void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
bool GetIgnoreCollision(Collider* a, Collider* b);
// Same as Layers::SetCollides(a, b, !ignore).
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

// Writes moved transforms into the world now (queries do this themselves).
void SyncTransforms();

// Rays. A zero, negative or non-finite distance or a zero direction hits nothing.
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
inline bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                    uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, qti);
}
bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask = kDefaultRaycastLayers,
              QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
// Every hit along the ray, nearest first.
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                   uint32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
// The nearest hits into `results`, nearest first.
int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                    float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);

// A sphere swept along the ray; colliders it overlaps at the start are not reported.
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);

// Overlaps into a caller's buffer; nothing is allocated once the engine is warm.
int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                          uint32_t layerMask = kAllLayers,
                          QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                       const Quaternion& orientation = Quaternion(1, 0, 0, 0), uint32_t layerMask = kAllLayers,
                       QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
int OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius, std::span<Collider*> results,
                           uint32_t layerMask = kAllLayers,
                           QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                  const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                                  uint32_t layerMask = kAllLayers,
                                  QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                      uint32_t layerMask = kAllLayers,
                                      QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
bool CheckSphere(const Vector3& position, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
bool CheckCapsule(const Vector3& start, const Vector3& end, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);
bool CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation = Quaternion(1, 0, 0, 0),
              uint32_t layerMask = kDefaultRaycastLayers,
              QueryTriggerInteraction qti = QueryTriggerInteraction::UseGlobal);

}  // namespace engine::Physics
