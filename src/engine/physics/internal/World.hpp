#pragma once
// Internal to the physics module: the Bullet world behind the components.
// Only the module's .cpp files include this; public headers never do.
#include "engine/System.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsTypes.hpp"

// Bullet's own headers are not clean under our warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Rigidbody;
class Joint;
class WheelCollider;
class CharacterController;
}  // namespace engine

namespace engine::physics_internal {

struct ColliderState;
struct BodyState;

enum class ObjKind : uint8_t { StaticCollider, StaticTrigger, Body, BodyTrigger, Controller };

// User pointer of every collision object we put in the world.
struct ObjRec {
    ObjKind kind = ObjKind::StaticCollider;
    ColliderState* collider = nullptr;  // the one collider of the object; null for a compound body
    BodyState* body = nullptr;
    GameObject* go = nullptr;  // whose layer filters its pairs: the collider's, else the body's
};

// Hot fields first: the per-step scans touch only the first cache lines.
struct ColliderState {
    Collider* collider = nullptr;
    uint32_t index = 0;   // in the world's colliders (and their field copies)
    bool queued = false;  // in the world's list of colliders to check at the next sync
    // What Bullet was last given: compared with the collider's fields once a step.
    ColliderShape applied;
    float appliedFriction = 0, appliedBounciness = 0;
    bool appliedTrigger = false;
    bool live = true;
    bool inWorld = false;
    bool controller = false;
    Transform* transform = nullptr;  // the collider's own; fixed for its object's life
    GameObject* go = nullptr;        // likewise
    uint64_t id = 0;
    BodyState* body = nullptr;  // owner body (compound child or a trigger riding it)
    ObjRec rec;
    uint64_t poseVersion = 0;
    bool woken = false;               // a static kept awake for the next step
    bool fresh = false;               // added since the last step
    uint32_t freshIndex = 0;          // in the world's fresh list while fresh
    uint32_t wokenIndex = 0;          // in the world's woken statics while woken
    int listens = 0;                  // 1: contact hooks, 2: trigger hooks
    uint64_t listenKey = ~uint64_t(0);  // listener epoch when `listens` was worked out
    // Declared in this order so the object goes first and the shape last.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;  // own object: static, trigger or controller
    Vector3 appliedScale{1, 1, 1};
    float reach = 0;  // no point of its shape lies farther from its pose on any axis
    btTransform localInBody = btTransform::getIdentity();
};

struct BodyState {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;  // the body's own; fixed for its object's life
    GameObject* go = nullptr;        // likewise
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    ObjRec rec;
    uint64_t poseVersion = 0;
    bool live = true;
    bool kinematic = false, detect = true, useGravity = true;
    bool shapeDirty = true;
    bool gravityDirty = true;
    bool queued = false;  // in the world's list of bodies to check at the next sync
    bool hasMovePosition = false, hasMoveRotation = false;
    Vector3 com{0, 0, 0};  // body origin in the object's unscaled local frame
    btVector3 preStepVelocity{0, 0, 0};
    // Values last written into Bullet.
    float mass = -1, drag = -1, angularDrag = -1, dt = -1, maxAngular = -1;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    btVector3 gravity{0, 0, 0};
    std::vector<ColliderState*> shapes;    // solid colliders, in compound child order
    std::vector<ColliderState*> triggers;  // trigger colliders riding the body
    std::vector<WheelCollider*> wheels;
    // The last basis written back to the transform, and its rotation.
    btMatrix3x3 writtenBasis{0, 0, 0, 0, 0, 0, 0, 0, 0};
    Quaternion writtenRotation{1, 0, 0, 0};
    Vector3 movePosition{0, 0, 0};
    Quaternion moveRotation{1, 0, 0, 0};
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
};

struct JointState {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    btVector3 anchorInA{0, 0, 0};
    bool broken = false;
};

// How far from the origin, on any axis, what Bullet is given may lie (metres). Beyond it a
// float's step is over 6 cm and boxes soon overflow, which corrupts the broadphase's trees:
// colliders there stay out of the world and bodies stay at their last pose (docs/engine.md).
inline constexpr float kWorldBound = 1e6f;
// Written so that NaN does not fit.
inline bool WithinBound(const Vector3& p, float reach) {
    return std::abs(p.x) + reach <= kWorldBound && std::abs(p.y) + reach <= kWorldBound &&
           std::abs(p.z) + reach <= kWorldBound;
}

// Conversions.
inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// A collider's own fields as bytes (from isTrigger to the end of its exact type), as last given
// to Bullet: a sync compares them before rebuilding its shape description. The world keeps
// these side by side in collider order, so the once-a-step compare walks one dense array and
// each collider's bytes. Built-in box, sphere and capsule only; no bytes: always checked in full.
struct FieldWatch {
    const unsigned char* bytes = nullptr;
    uint8_t len = 0;
    bool queued = false;  // the collider's `queued`, here for the step's walk
    unsigned char copy[54];
};

// One hit of the internal queries.
struct QueryHit {
    ColliderState* collider = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    float fraction = 0;
};

struct QueryFilter {
    uint32_t layerMask = 0xFFFFFFFFu;
    bool hitTriggers = true;
    const BodyState* ignoreBody = nullptr;
    const btCollisionObject* ignoreObject = nullptr;
    bool solidOnlyForLayer = false;  // use the layer collision matrix of `layer` instead of the mask
    int layer = 0;
    const Collider* ignorePairWith = nullptr;  // skip colliders told to ignore this one
    // Sweeps: keep side-on hits above this height (edges met by a capsule's round bottom).
    bool keepEdgesAbove = false;
    float edgeY = 0;
};

class World final : public System {
public:
    static World& Get();
    // The Bullet world, made on first use.
    btDiscreteDynamicsWorld* dynamics();

    int Order() const override { return 0; }
    void OnFixedStep() override;
    void OnReset() override;

    // In a teardown of the whole runtime, frees the world whole and returns true (see World.cpp).
    bool DropForTeardown();
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void AddWheel(WheelCollider* w);
    void RemoveWheel(WheelCollider* w);

    // Moves, shapes, materials and tunables into Bullet (before each step).
    void Sync();
    // Only what moved since the last sync (queries, controllers).
    void SyncIfMoved();
    // Applies a teleport of one body now (Rigidbody::SetPosition).
    void TeleportBody(BodyState* b);

    // Queries (after Sync).
    bool RayClosest(const btVector3& from, const btVector3& to, const QueryFilter& f, QueryHit& out);
    // The same answer, for a ray cast again and again from much the same place (a wheel, `key`):
    // the leaves near it are remembered while nothing else moves there.
    bool RayClosestNear(const void* key, const btVector3& from, const btVector3& to, const QueryFilter& f,
                        QueryHit& out);
    void RayAll(const btVector3& from, const btVector3& to, const QueryFilter& f, std::vector<QueryHit>& out);
    bool SweepClosest(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                      const QueryFilter& f, QueryHit& out, const btVector3& moveDir, bool skipStartOverlaps);
    // Colliders overlapping `shape` at `pose`, unique, into `out` (up to `capacity`); returns the count.
    int Overlap(btCollisionShape* shape, const btTransform& pose, const QueryFilter& f, Collider** out, int capacity,
                bool stopAtFirst);
    // Penetrations of `shape` at `pose`: summed push-out vector (for the character controller).
    btVector3 Penetration(btCollisionShape* shape, const btTransform& pose, const QueryFilter& f, bool& any);
    bool Passes(const ColliderState* cs, const QueryFilter& f) const;
    ColliderState* Resolve(const btCollisionObject* obj, int childIndex) const;

    // Pair filter for the broadphase.
    bool ShouldPair(const ObjRec* a, const ObjRec* b) const;
    void SetIgnore(Collider* a, Collider* b, bool ignore);
    bool IsIgnored(const Collider* a, const Collider* b) const;

    void SetGravity(const Vector3& g);
    Vector3 gravity() const { return gravity_; }
    bool queriesHitTriggers = true;
    int solverIterations = 10;

    // Scratch shapes for queries.
    btSphereShape* querySphere();
    btConvexShape* QueryBox(const Vector3& halfExtents);
    btConvexShape* QueryCapsule(float radius, float halfHeight);

    BodyState* BodyOf(Rigidbody* rb) const;
    FieldWatch& WatchOf(const ColliderState* cs);
    void UpdateControllerPose(ColliderState* cs);
    // Statics sleep, as Bullet's own static bodies do; a new or moved one is awake for one
    // step, so that what sleeps against it sees the change.
    void WakeStatic(ColliderState* cs);

    struct Impl;

private:
    World();
    // Sync, in its parts.
    void TakeMoves();
    void CollectMoved(Transform* t);
    void CheckCollider(ColliderState* cs, bool moved, bool fields);
    void CheckBodyPose(BodyState* b);
    void SyncBodyTunables(BodyState* b, float dt);
    // The fixed step, in its phases.
    void PushWheels(float dt);
    void PushHingeSprings(float dt);
    void WriteBackPoses();
    void BreakJoints();
    void CollectContacts();
    void MergeContactPairs();
    void DiffContactPairs();
    void DeliverContactEvents();
    void DeliverJointBreaks();

    std::unique_ptr<Impl> impl_;
    Vector3 gravity_{0, -9.81f, 0};
};

// Builds a collider's world pose (position, rotation of its shape centre) and its absolute scale.
void ColliderPose(const Collider* c, Vector3& position, Quaternion& rotation, Vector3& scale);
void CreateConstraint(World& w, JointState* j);

}  // namespace engine::physics_internal
