/*
 * Turns settings calls and spatial queries into work on the one shared physics world. A query
 * first rejects arguments it cannot use, then syncs moved transforms, and only then runs a ray,
 * sweep or overlap with a layer and trigger filter. Ray and sweep hits are converted back to
 * engine types, while overlaps write colliders straight into the caller's span, which the vector
 * versions supply from a static buffer. Static buffers and the world's query sphere are reused
 * from call to call, so two threads must not query at once.
 */
#include "engine/physics/Physics.hpp"

#include "engine/Assets.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/internal/World.hpp"

#include <algorithm>

namespace engine::Physics {

using namespace physics_internal;

namespace {

World& W() { return World::Get(); }

// Rays beyond this are cut short; Bullet's broadphase wants finite ends.
constexpr float kMaxRayLength = 1e5f;

// UseGlobal is resolved when the query runs, so a changed world default takes effect on the next
// query. Ignore falls through to false.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && W().queriesHitTriggers);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Produces a unit direction and a capped length. Direction (0, 0, 2) with infinite distance gives
// dir (0, 0, 1) and length 1e5, so the direction's own length never scales the distance. On false
// the outputs are not set and the caller must return without using them.
bool RayArgs(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& dir, float& length) {
    // The negated comparison rejects NaN as well as zero and negatives. Positive infinity, the
    // default distance, passes and is capped below.
    if (!(maxDistance > 0) || std::isnan(maxDistance) || !Finite(origin) || !Finite(direction)) return false;
    float len = glm::length(direction);
    // A near-zero direction has no usable heading, and dividing by its length would give huge or
    // NaN components.
    if (!(len > 1e-8f)) return false;
    dir = direction / len;
    length = std::min(maxDistance, kMaxRayLength);
    return true;
}

QueryFilter Filter(uint32_t mask, QueryTriggerInteraction qti) {
    QueryFilter f;
    f.layerMask = mask;
    f.hitTriggers = HitTriggers(qti);
    return f;
}

// The length must be the capped one the ray or sweep was built with, because the hit only stores a
// fraction of it: fraction 0.25 over length 200 gives distance 50.
void Fill(RaycastHit& out, const QueryHit& h, float length) {
    out.point = FromBt(h.point);
    out.normal = FromBt(h.normal);
    out.distance = h.fraction * length;
    out.collider = h.collider->collider;
    // A collider without a body leaves the rigidbody null, and the transform then comes from the
    // collider itself.
    out.rigidbody = h.collider->body ? h.collider->body->rb : nullptr;
    out.transform = out.rigidbody ? out.rigidbody->transform() : out.collider->transform();
}

// Clearing keeps the capacity, so repeated queries stop allocating once it has grown. The next
// call wipes the contents, so results must be copied out before then.
std::vector<QueryHit>& HitBuffer() {
    static std::vector<QueryHit> buffer;
    buffer.clear();
    return buffer;
}

// The fixed size of 1024 is also the most colliders a vector-returning overlap can report. The
// buffer isn't cleared between queries, so entries past the returned count are stale.
std::vector<Collider*>& ColliderBuffer() {
    static std::vector<Collider*> buffer(1024);
    return buffer;
}

// Takes the count from the overlap that has just filled the buffer; a count of 0 gives an empty
// vector.
std::vector<Collider*> ToVector(int n) {
    auto& buf = ColliderBuffer();
    return std::vector<Collider*>(buf.begin(), buf.begin() + n);
}

// Places a Y-aligned capsule so its axis runs from p0 to p1. Points (0, 0, 0) and (0, 4, 0) give
// centre (0, 2, 0) and halfHeight 2; the radius is not part of halfHeight.
btTransform CapsulePose(const Vector3& p0, const Vector3& p1, float& halfHeight) {
    Vector3 axis = p1 - p0;
    float len = glm::length(axis);
    halfHeight = len * 0.5f;
    // Coinciding points define no axis, so the rotation stays identity instead of dividing by
    // zero.
    Quaternion q = len > 1e-6f ? FromToRotation(Vec3::up, axis / len) : Quaternion(1, 0, 0, 0);
    return ToBt((p0 + p1) * 0.5f, q);
}

}  // namespace

Vector3 gravity() { return W().gravity(); }
void SetGravity(const Vector3& g) { W().SetGravity(g); }
bool queriesHitTriggers() { return W().queriesHitTriggers; }
void SetQueriesHitTriggers(bool hit) { W().queriesHitTriggers = hit; }
int solverIterations() { return W().solverIterations; }
void SetSolverIterations(int iterations) {
    // Zero and negative counts become 1.
    W().solverIterations = std::max(1, iterations);
    // The getter reads the world's copy and Bullet reads its own solver info, so both must change
    // together.
    W().dynamics()->getSolverInfo().m_numIterations = W().solverIterations;
}

// Listed layer pairs are only ever switched off here, so pairs disabled by an earlier call stay
// disabled. A bad time step or layer name is reported and skipped while the other settings still
// apply.
void ApplySettings(const PhysicsSettings& s) {
    SetGravity(s.gravity);
    if (s.fixedTimestep > 0 && std::isfinite(s.fixedTimestep))
        Time::SetFixedDeltaTime(s.fixedTimestep);
    else
        Log::Warning("PhysicsSettings: fixedTimestep must be positive; kept " + std::to_string(Time::fixedDeltaTime()));
    SetQueriesHitTriggers(s.queriesHitTriggers);
    SetSolverIterations(s.solverIterations);
    for (const LayerPair& p : s.ignoreLayerCollisions) {
        int a = Layers::NameToLayer(p.a), b = Layers::NameToLayer(p.b);
        // A negative index marks an unknown name. Skipping the pair keeps it out of SetCollides
        // and lets the remaining pairs apply.
        if (a < 0 || b < 0) {
            Log::Warning("PhysicsSettings: unknown layer in the pair \"" + p.a + "\", \"" + p.b + "\"");
            continue;
        }
        Layers::SetCollides(a, b, false);
    }
}

bool LoadSettings(const std::string& name) {
    const PhysicsSettings* s = Assets::LoadData<PhysicsSettings>(name);
    // When the asset is missing, the current settings are left as they are.
    if (!s) {
        Log::Error("Physics: no PhysicsSettings data asset named " + name);
        return false;
    }
    ApplySettings(*s);
    return true;
}

void IgnoreCollision(Collider* a, Collider* b, bool ignore) { W().SetIgnore(a, b, ignore); }
bool GetIgnoreCollision(Collider* a, Collider* b) { return W().IsIgnored(a, b); }
// Layers records whether two layers collide, the opposite of ignoring, so the flag is inverted
// here and in the getter below.
void IgnoreLayerCollision(int a, int b, bool ignore) { Layers::SetCollides(a, b, !ignore); }
bool GetIgnoreLayerCollision(int a, int b) { return !Layers::Collides(a, b); }

void SyncTransforms() { W().Sync(); }

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction qti) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, qti);
}

// The hit is written only on success; after a miss it keeps whatever the caller had in it.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction qti) {
    Vector3 dir;
    float len;
    if (!RayArgs(origin, direction, maxDistance, dir, len)) return false;
    // Must come before the ray, or the query would see moved colliders at their old places.
    // Running it after the argument check keeps rejected calls cheap.
    W().SyncIfMoved();
    QueryHit h;
    if (!W().RayClosest(ToBt(origin), ToBt(origin + dir * len), Filter(layerMask, qti), h)) return false;
    Fill(hit, h, len);
    return true;
}

// Equal end points give a zero distance, which RayArgs rejects, so the result is false. Lines
// longer than kMaxRayLength are cut like any ray.
bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask,
              QueryTriggerInteraction qti) {
    return Raycast(start, end - start, hit, glm::length(end - start), layerMask, qti);
}

std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                   uint32_t layerMask, QueryTriggerInteraction qti) {
    std::vector<RaycastHit> out;
    Vector3 dir;
    float len;
    if (!RayArgs(origin, direction, maxDistance, dir, len)) return out;
    W().SyncIfMoved();
    auto& hits = HitBuffer();
    // Nothing is sorted here, so the order of the result is the order RayAll leaves in the buffer.
    W().RayAll(ToBt(origin), ToBt(origin + dir * len), Filter(layerMask, qti), hits);
    out.resize(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) Fill(out[i], hits[i], len);
    return out;
}

int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                    float maxDistance, uint32_t layerMask, QueryTriggerInteraction qti) {
    Vector3 dir;
    float len;
    if (results.empty() || !RayArgs(origin, direction, maxDistance, dir, len)) return 0;
    W().SyncIfMoved();
    auto& hits = HitBuffer();
    W().RayAll(ToBt(origin), ToBt(origin + dir * len), Filter(layerMask, qti), hits);
    // All hits are gathered before the cut: 5 hits with room for 3 write the first 3 and return 3.
    // Entries past the count are left untouched.
    size_t n = std::min(hits.size(), results.size());
    for (size_t i = 0; i < n; ++i) Fill(results[i], hits[i], len);
    return static_cast<int>(n);
}

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, QueryTriggerInteraction qti) {
    Vector3 dir;
    float len;
    // Unlike the sphere overlaps, a sweep refuses a radius of 0.
    if (!(radius > 0) || !std::isfinite(radius) || !RayArgs(origin, direction, maxDistance, dir, len)) return false;
    W().SyncIfMoved();
    btSphereShape* sphere = W().querySphere();
    // The query sphere is shared and still has the last query's radius, so it must be set before
    // each use.
    sphere->setUnscaledRadius(radius);
    QueryHit h;
    btTransform from = ToBt(origin, Quaternion(1, 0, 0, 0));
    btTransform to = ToBt(origin + dir * len, Quaternion(1, 0, 0, 0));
    if (!W().SweepClosest(sphere, from, to, Filter(layerMask, qti), h, ToBt(dir), true)) return false;
    // The fraction is measured along the centre's path, so distance is how far the sphere's centre
    // travels, not the distance from origin to the contact point.
    Fill(hit, h, len);
    return true;
}

int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results, uint32_t layerMask,
                          QueryTriggerInteraction qti) {
    if (results.empty() || !(radius >= 0) || !Finite(position)) return 0;
    W().SyncIfMoved();
    btSphereShape* sphere = W().querySphere();
    // A radius of 0 is accepted and works as a point test with a tiny sphere.
    sphere->setUnscaledRadius(std::max(radius, 1e-4f));
    return W().Overlap(sphere, ToBt(position, Quaternion(1, 0, 0, 0)), Filter(layerMask, qti), results.data(),
                       static_cast<int>(results.size()), false);
}

int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                       const Quaternion& orientation, uint32_t layerMask, QueryTriggerInteraction qti) {
    if (results.empty() || !Finite(center) || !Finite(halfExtents)) return 0;
    W().SyncIfMoved();
    // Negative extents are mirrored and flat ones thickened: (-1, 0, 2) becomes (1, 0.0001, 2).
    btConvexShape* box = W().QueryBox(glm::max(glm::abs(halfExtents), Vector3(1e-4f)));
    // Normalizing keeps a non-unit quaternion from distorting the pose.
    return W().Overlap(box, ToBt(center, glm::normalize(orientation)), Filter(layerMask, qti), results.data(),
                       static_cast<int>(results.size()), false);
}

int OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius, std::span<Collider*> results,
                           uint32_t layerMask, QueryTriggerInteraction qti) {
    if (results.empty() || !(radius > 0) || !Finite(point0) || !Finite(point1)) return 0;
    W().SyncIfMoved();
    float hh;
    // Also sets hh, so it has to run before the capsule is requested.
    btTransform pose = CapsulePose(point0, point1, hh);
    btConvexShape* capsule = W().QueryCapsule(radius, hh);
    return W().Overlap(capsule, pose, Filter(layerMask, qti), results.data(), static_cast<int>(results.size()), false);
}

std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, uint32_t layerMask,
                                     QueryTriggerInteraction qti) {
    // The result is a copy, so a later overlap that reuses the buffer doesn't change it.
    return ToVector(OverlapSphereNonAlloc(position, radius, ColliderBuffer(), layerMask, qti));
}

std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                  uint32_t layerMask, QueryTriggerInteraction qti) {
    return ToVector(OverlapBoxNonAlloc(center, halfExtents, ColliderBuffer(), orientation, layerMask, qti));
}

std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius, uint32_t layerMask,
                                      QueryTriggerInteraction qti) {
    return ToVector(OverlapCapsuleNonAlloc(point0, point1, radius, ColliderBuffer(), layerMask, qti));
}

bool CheckSphere(const Vector3& position, float radius, uint32_t layerMask, QueryTriggerInteraction qti) {
    // One slot is enough, since only whether the count exceeds zero matters and the collider found
    // is dropped.
    Collider* one[1];
    if (!(radius >= 0) || !Finite(position)) return false;
    W().SyncIfMoved();
    btSphereShape* sphere = W().querySphere();
    sphere->setUnscaledRadius(std::max(radius, 1e-4f));
    return W().Overlap(sphere, ToBt(position, Quaternion(1, 0, 0, 0)), Filter(layerMask, qti), one, 1, true) > 0;
}

bool CheckCapsule(const Vector3& start, const Vector3& end, float radius, uint32_t layerMask,
                  QueryTriggerInteraction qti) {
    Collider* one[1];
    if (!(radius > 0) || !Finite(start) || !Finite(end)) return false;
    W().SyncIfMoved();
    float hh;
    // Equal end points are allowed and give hh = 0, leaving the radius alone to define the volume.
    btTransform pose = CapsulePose(start, end, hh);
    return W().Overlap(W().QueryCapsule(radius, hh), pose, Filter(layerMask, qti), one, 1, true) > 0;
}

bool CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, uint32_t layerMask,
              QueryTriggerInteraction qti) {
    Collider* one[1];
    if (!Finite(center) || !Finite(halfExtents)) return false;
    W().SyncIfMoved();
    // Uses the same minimum extent as OverlapBoxNonAlloc, so both treat flat boxes alike.
    btConvexShape* box = W().QueryBox(glm::max(glm::abs(halfExtents), Vector3(1e-4f)));
    return W().Overlap(box, ToBt(center, glm::normalize(orientation)), Filter(layerMask, qti), one, 1, true) > 0;
}

}  // namespace engine::Physics
