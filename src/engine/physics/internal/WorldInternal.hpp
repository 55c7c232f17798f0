#pragma once
// Internal to the world's own files (World*.cpp): the world's state and the helpers its
// sections share. Everything else in the module goes through World.hpp.
#include "engine/Layers.hpp"
#include "engine/physics/internal/World.hpp"

#include <unordered_set>
#include <utility>

namespace engine::physics_internal {

inline ObjRec* RecOf(const btCollisionObject* o) { return o ? static_cast<ObjRec*>(o->getUserPointer()) : nullptr; }

inline bool LayerValid(int l) { return l >= 0 && l < Layers::kCount; }

class QueryBroadphase;
class QueryBoxShape;
class QueryCapsuleShape;

struct WheelStepper {
    // One grounded wheel between the suspension pass and the grip passes.
    struct Contact {
        WheelCollider* w;
        btRigidBody* body;
        btRigidBody* ground;  // a dynamic body under the wheel, pushed back
        btVector3 rel, groundRel, fdir, sdir;
        float maxLong, maxLat, accLong = 0, accLat = 0;
        float mBodyF, mBodyS, radius, inertia;
        bool locked;
        float brakeCap;
    };
    static bool Suspension(World& world, WheelCollider* w, BodyState* b, int wheelsOnBody, float dt, Contact& out);
    static void Grip(std::vector<Contact>& contacts, float dt);
};

struct World::Impl {
    struct Filter : btOverlapFilterCallback {
        World* world = nullptr;
        btOverlappingPairCache* pairs = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            // Bullet asks again for every pair it already holds whenever a box moves, and keeps
            // such a pair whatever is answered: its own lookup spares the walk to both objects.
            if (pairs->findPair(p0, p1)) return true;
            auto* a = RecOf(static_cast<btCollisionObject*>(p0->m_clientObject));
            auto* b = RecOf(static_cast<btCollisionObject*>(p1->m_clientObject));
            if (!a || !b) return true;
            return world->ShouldPair(a, b);
        }
    };

    struct Pair {
        ColliderState* a = nullptr;  // lower id
        ColliderState* b = nullptr;
        uint64_t idA = 0, idB = 0;  // a->id, b->id, kept here so sorting stays in the pair array
        bool trigger = false;
        bool removed = false;
        std::vector<ContactPoint> points;  // normals point from b toward a
        Vector3 relativeVelocity{0, 0, 0};  // b's velocity minus a's
        Vector3 impulse{0, 0, 0};           // on a
        bool operator<(const Pair& o) const {
            return idA != o.idA ? idA < o.idA : idB < o.idB;
        }
        bool SameKey(const Pair& o) const { return a == o.a && b == o.b; }
    };
    enum EventKind { kEnter, kStay, kExit };
    struct Event {
        EventKind kind;
        Pair* pair;
    };

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<QueryBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    Filter filter;

    std::vector<ColliderState*> colliders;
    std::vector<FieldWatch> watch;  // one per collider, same order
    size_t emptySlots = 0;          // removed colliders' slots, null until the next sync
    // Drops the removed colliders' slots, keeping the others in their order.
    void CloseEmptySlots() {
        if (!emptySlots) return;
        size_t to = 0;
        for (size_t from = 0; from < colliders.size(); ++from) {
            if (!colliders[from]) continue;
            if (to != from) {
                colliders[to] = colliders[from];
                watch[to] = watch[from];
            }
            colliders[to]->index = static_cast<uint32_t>(to);
            ++to;
        }
        colliders.resize(to);
        watch.resize(to);
        emptySlots = 0;
    }
    FieldWatch& WatchOf(const ColliderState* cs) { return watch[cs->index]; }
    void Unqueue(ColliderState* cs) {
        cs->queued = false;
        watch[cs->index].queued = false;
    }
    std::vector<BodyState*> bodies;
    std::vector<Transform*> moved;           // taken from the transforms at each sync
    std::vector<ColliderState*> checks;      // on moved transforms, to check at this sync
    std::vector<BodyState*> bodyChecks;      // likewise
    std::vector<ColliderState*> wokenStatics;  // to put back to sleep after the step
    // Added since the last step: their fields, set right after AddComponent, reach queries too.
    std::vector<ColliderState*> fresh;
    std::vector<JointState*> joints;
    std::vector<WheelCollider*> wheels;
    std::vector<WheelStepper::Contact> wheelContacts;
    std::unordered_set<uint64_t> ignored;
    std::vector<std::pair<uint64_t, uint64_t>> ignoredIds;  // to answer exact queries

    std::vector<Pair> pairs;  // touching now, sorted
    size_t pairCount = 0;
    std::vector<Pair> scratch;
    size_t scratchCount = 0;
    std::vector<Event> events;
    std::vector<Pair> pendingExits;
    bool delivering = false;
    std::vector<ColliderState*> deadColliders;
    std::vector<BodyState*> deadBodies;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
    Collision scratchCollision;
    struct BreakNotice {
        Ref<Joint> joint;
        float force;
    };
    std::vector<BreakNotice> breaks;

    std::unique_ptr<btSphereShape> querySphere;
    std::unique_ptr<QueryBoxShape> queryBox;
    std::unique_ptr<QueryCapsuleShape> queryCapsule;
    std::unique_ptr<btCollisionObject> queryObject;

    ~Impl();
};

// Defined in World.cpp (colliders, bodies).
BodyState* FindOwner(Collider* c);
void Attach(World& w, ColliderState* cs, std::vector<std::unique_ptr<btCompoundShape>>& retired);
void ApplyBodyFlags(World& w, BodyState* b, Vector3& kept, Vector3& keptAngular);
void RebuildBody(World& w, BodyState* b, std::vector<std::unique_ptr<btCompoundShape>>& retired);
void ApplyMass(BodyState* b);

// Defined in WorldContacts.cpp (events).
int ListensTo(ColliderState* cs, uint64_t listenerEpoch);
void DeliverPair(World::Impl& I, World::Impl::Pair& p, int kind);
void FlushExits(World::Impl& I);
void WakeAround(World::Impl& I, const ColliderState* cs);
void Detach(World& w, World::Impl& I, ColliderState* cs, bool rebuildOwner);

// Defined in WorldSync.cpp.
void SnapFields(FieldWatch& w, const ColliderState* cs);

}  // namespace engine::physics_internal
