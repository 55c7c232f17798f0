#include "engine/physics/internal/World.hpp"

#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/CharacterJoint.hpp"
#include "engine/physics/FixedJoint.hpp"
#include "engine/physics/HingeJoint.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/physics/WheelCollider.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace engine::physics_internal {
namespace {

ObjRec* RecOf(const btCollisionObject* o) { return o ? static_cast<ObjRec*>(o->getUserPointer()) : nullptr; }

uint64_t PairKey(uint64_t a, uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) ^ (b & 0xFFFFFFFFull) ^ (a >> 32) * 0x9E3779B97F4A7C15ull;
}

bool LayerValid(int l) { return l >= 0 && l < Layers::kCount; }

// Zero-margin box whose half extents change per query.
class QueryBoxShape : public btBoxShape {
public:
    QueryBoxShape() : btBoxShape(btVector3(1, 1, 1)) { setMargin(0.f); }
    void Set(const btVector3& he) { m_implicitShapeDimensions = he; }
};

// Capsule along y whose size changes per query.
class QueryCapsuleShape : public btCapsuleShape {
public:
    QueryCapsuleShape() : btCapsuleShape(0.5f, 1.f) {}
    void Set(float radius, float halfHeight) {
        m_implicitShapeDimensions.setValue(radius, halfHeight, radius);
        m_collisionMargin = radius;
    }
};

// Bullet damping per second that matches v /= (1 + drag * dt) each step.
float DampingFor(float drag, float dt) {
    if (drag <= 0.f || dt <= 0.f) return 0.f;
    float keep = std::pow(1.f / (1.f + drag * dt), 1.f / dt);
    return std::clamp(1.f - keep, 0.f, 1.f);
}

float ShapeVolume(const ColliderShape& s, const Vector3& scale) {
    switch (s.kind) {
        case ColliderShape::Kind::Box: return std::abs(s.size.x * s.size.y * s.size.z * scale.x * scale.y * scale.z);
        case ColliderShape::Kind::Sphere: {
            float r = s.radius * std::max({scale.x, scale.y, scale.z});
            return 4.18879f * r * r * r;
        }
        case ColliderShape::Kind::Capsule: {
            float r = s.radius * std::max({scale.x, scale.y, scale.z});
            return 4.18879f * r * r * r + 3.14159f * r * r * std::max(0.f, s.height - 2 * s.radius);
        }
        default: return 1.f;
    }
}

}  // namespace

void ColliderPose(const Collider* c, Vector3& position, Quaternion& rotation, Vector3& scale) {
    Transform* t = c->transform();
    Vector3 s = t->lossyScale();
    scale = glm::abs(s);
    rotation = t->rotation();
    position = t->TransformPoint(c->center);
    // A character controller's capsule always stands upright.
    if (GameObject::Matches<CharacterController>(c)) rotation = Quaternion(1, 0, 0, 0);
}

// The bytes of a collider's fields (from isTrigger to the end of its exact type), copied when
// Bullet was last given them. Equal bytes: nothing a sync looks at changed. Other types, and
// ones whose fields do not fit, are always checked in full.
static void SnapFields(FieldWatch& w, const ColliderState* cs) {
    const Collider* c = cs->collider;
    const TypeInfo* t = &c->GetType();
    size_t size = 0;
    if (t == &BoxCollider::StaticType()) size = sizeof(BoxCollider);
    else if (t == &SphereCollider::StaticType()) size = sizeof(SphereCollider);
    else if (t == &CapsuleCollider::StaticType()) size = sizeof(CapsuleCollider);
    const auto* begin = reinterpret_cast<const unsigned char*>(&c->isTrigger);
    const size_t len = size ? static_cast<size_t>(reinterpret_cast<const unsigned char*>(c) + size - begin) : 0;
    // Without a shape (one that could not be built) it is checked in full until it has one.
    if (len == 0 || len > sizeof(w.copy) || !cs->shape) {
        w.bytes = nullptr;
        w.len = 0;
        return;
    }
    w.bytes = begin;
    w.len = static_cast<uint8_t>(len);
    std::memcpy(w.copy, begin, len);
}

// A few dozen bytes: compared word by word in line (a library call costs more than the compare).
static bool FieldsUnchanged(const FieldWatch& w) {
    const size_t n = w.len;
    if (!n) return false;
    const unsigned char* a = w.bytes;
    const unsigned char* b = w.copy;
    uint64_t diff = 0;
    auto word = [&](size_t at) {
        uint64_t x, y;
        std::memcpy(&x, a + at, 8);
        std::memcpy(&y, b + at, 8);
        diff |= x ^ y;
    };
    if (n < 8) {
        for (size_t i = 0; i < n; ++i) diff |= static_cast<uint64_t>(a[i] ^ b[i]);
        return diff == 0;
    }
    for (size_t i = 0; i + 8 <= n; i += 8) word(i);
    word(n - 8);  // the tail, overlapping the last whole word
    return diff == 0;
}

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

// ---------------------------------------------------------------- query trees

// Bullet's broadphase, which also files each object in a tree of its layer's own (a body
// whose colliders may sit on several layers goes to one more tree that every query walks),
// so that a query walks only the layers its filter takes: probes that leave characters out
// never visit a crowd's boxes. The trees follow lazily, before the next query: objects added
// or moved since the last one, and every object again after any layer changed.
class QueryBroadphase final : public btDbvtBroadphase {
public:
    static constexpr int kMixed = Layers::kCount;

    btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                   int mask, btDispatcher* dispatcher) override {
        btBroadphaseProxy* p = btDbvtBroadphase::createProxy(lo, hi, shapeType, user, group, mask, dispatcher);
        int i;
        if (!free_.empty()) {
            i = free_.back();
            free_.pop_back();
            entries_[i] = Entry{};
        } else {
            i = static_cast<int>(entries_.size());
            entries_.emplace_back();
        }
        entries_[i].proxy = p;
        ObjectOf(p)->setUserIndex3(i);
        Touch(i);
        return p;
    }
    void destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) override {
        if (int i = EntryOf(p); i >= 0) {
            Entry& e = entries_[i];
            if (e.leaf) trees_[e.tree].remove(e.leaf);
            e = Entry{};
            free_.push_back(i);
            ObjectOf(p)->setUserIndex3(-1);
        }
        btDbvtBroadphase::destroyProxy(p, dispatcher);
    }
    void setAabb(btBroadphaseProxy* p, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) override {
        btDbvtBroadphase::setAabb(p, lo, hi, dispatcher);
        if (int i = EntryOf(p); i >= 0) Touch(i);
    }

    // A query that leaves out no layer holding objects walks Bullet's own trees.
    bool Narrows(uint32_t layers) {
        Refresh();
        return (filled_ & ~layers) != 0;
    }
    void RayTest(uint32_t layers, const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb,
                 const btVector3& lo, const btVector3& hi) {
        if (!Narrows(layers)) return btDbvtBroadphase::rayTest(from, to, cb, lo, hi);
        Collect(layers, [&](const btDbvt& t, Collector& c) {
            t.rayTestInternal(t.m_root, from, to, cb.m_rayDirectionInverse, cb.m_signs, cb.m_lambda_max, lo, hi, stack_,
                              c);
        });
        if (!InBulletOrder()) return btDbvtBroadphase::rayTest(from, to, cb, lo, hi);
        for (const Found& f : found_) cb.process(f.proxy);
    }
    void AabbTest(uint32_t layers, const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& cb) {
        if (!Narrows(layers)) return btDbvtBroadphase::aabbTest(lo, hi, cb);
        const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        Collect(layers, [&](const btDbvt& t, Collector& c) { t.collideTVNoStackAlloc(t.m_root, box, stack_, c); });
        if (!InBulletOrder()) return btDbvtBroadphase::aabbTest(lo, hi, cb);
        for (const Found& f : found_) cb.process(f.proxy);
    }

private:
    struct Entry {
        btBroadphaseProxy* proxy = nullptr;
        btDbvtNode* leaf = nullptr;
        int tree = -1;
        bool touched = false;
    };
    // A candidate and its place in the walk of Bullet's own trees: the moving set first, then the
    // resting one; in each, depth first with the second child before the first. Candidates are
    // handed on in that order, so every answer (the nearest of equally near hits, the order of
    // "all" answers, sums of push-outs) is the one the walk of the whole world gives.
    struct Found {
        btBroadphaseProxy* proxy;
        uint64_t key[3];  // resting set, then the path from the root, first step highest
        bool operator<(const Found& o) const {
            return key[0] != o.key[0] ? key[0] < o.key[0] : key[1] != o.key[1] ? key[1] < o.key[1] : key[2] < o.key[2];
        }
    };
    struct Collector : btDbvt::ICollide {
        std::vector<Found>* out;
        explicit Collector(std::vector<Found>* o) : out(o) {}
        void Process(const btDbvtNode* leaf) override {
            out->push_back({static_cast<btBroadphaseProxy*>(leaf->data), {0, 0, 0}});
        }
    };
    template <class Walk>
    void Collect(uint32_t layers, Walk&& walk) {
        found_.clear();
        Collector c(&found_);
        if (trees_[kMixed].m_root) walk(trees_[kMixed], c);
        for (uint32_t rest = layers & filled_; rest; rest &= rest - 1) {
            const btDbvt& t = trees_[std::countr_zero(rest)];
            if (t.m_root) walk(t, c);
        }
    }
    // Puts the candidates in Bullet's order; false for a path too deep to key (then the
    // caller walks Bullet's trees instead).
    bool InBulletOrder() {
        if (found_.size() < 2) return true;
        for (Found& f : found_) {
            const auto* proxy = static_cast<const btDbvtProxy*>(f.proxy);
            f.key[0] = proxy->stage == STAGECOUNT;
            int depth = 0;
            for (const btDbvtNode* n = proxy->leaf; n && n->parent; n = n->parent) ++depth;
            if (depth > 128) return false;
            int bit = depth;  // steps from the root: bit 0 is the first
            for (const btDbvtNode* n = proxy->leaf; n && n->parent; n = n->parent) {
                --bit;
                // The second child is walked first.
                if (n->parent->childs[0] == n) f.key[1 + bit / 64] |= uint64_t(1) << (63 - bit % 64);
            }
        }
        std::sort(found_.begin(), found_.end());
        return true;
    }

    static btCollisionObject* ObjectOf(const btBroadphaseProxy* p) {
        return static_cast<btCollisionObject*>(p->m_clientObject);
    }
    int EntryOf(const btBroadphaseProxy* p) const {
        const int i = ObjectOf(p)->getUserIndex3();
        return i >= 0 && i < static_cast<int>(entries_.size()) && entries_[i].proxy == p ? i : -1;
    }
    void Touch(int i) {
        if (entries_[i].touched) return;
        entries_[i].touched = true;
        touched_.push_back(i);
    }
    // The tree of an object: its one collider's layer; several colliders: the mixed tree;
    // none of ours, or an invalid layer: no tree (no query takes it).
    static int TreeOf(const btBroadphaseProxy* p) {
        const ObjRec* rec = RecOf(ObjectOf(p));
        if (!rec) return -1;
        if (!rec->collider) return kMixed;
        const int layer = rec->collider->go->layer;
        return LayerValid(layer) ? layer : -1;
    }
    void Refresh() {
        if (LayerNumber::Changes() != layersSeen_) {
            layersSeen_ = LayerNumber::Changes();
            for (int i = 0, n = static_cast<int>(entries_.size()); i < n; ++i)
                if (entries_[i].proxy && !entries_[i].touched && TreeOf(entries_[i].proxy) != entries_[i].tree) Touch(i);
        }
        if (touched_.empty()) return;
        for (int i : touched_) {
            Entry& e = entries_[i];
            if (!e.touched) continue;  // gone since, or already seen
            e.touched = false;
            const int tree = TreeOf(e.proxy);
            btDbvtVolume box = btDbvtVolume::FromMM(e.proxy->m_aabbMin, e.proxy->m_aabbMax);
            if (e.leaf && tree != e.tree) {
                trees_[e.tree].remove(e.leaf);
                e.leaf = nullptr;
            }
            e.tree = tree;
            if (tree < 0) continue;
            // A little slack, as Bullet keeps: small moves leave the tree alone. Only a
            // candidate's own test decides a hit, so a looser box changes no answer.
            if (!e.leaf) {
                box.Expand(btVector3(kSlack, kSlack, kSlack));
                e.leaf = trees_[tree].insert(box, e.proxy);
                ++inserted_[tree];
            } else {
                trees_[tree].update(e.leaf, box, kSlack);
            }
        }
        touched_.clear();
        filled_ = 0;
        for (int t = 0; t <= kMixed; ++t) {
            if (t < kMixed && trees_[t].m_root) filled_ |= 1u << t;
            // Leaves added one by one (a level loading) make a poor tree: rebuilt once they
            // are a good share of it.
            if (inserted_[t] > 8 && inserted_[t] * 4 > trees_[t].m_leaves) {
                trees_[t].optimizeTopDown();
                inserted_[t] = 0;
            }
        }
    }

    static constexpr float kSlack = 0.05f;
    std::vector<Entry> entries_;
    std::vector<int> free_;
    std::vector<int> touched_;
    btDbvt trees_[Layers::kCount + 1];
    int inserted_[Layers::kCount + 1] = {};
    uint32_t filled_ = 0;
    uint64_t layersSeen_ = ~uint64_t(0);
    btAlignedObjectArray<const btDbvtNode*> stack_;
    std::vector<Found> found_;
};

// Bullet's world, with its two per-step walks of every object (the boxes of the awake, the last
// poses of kinematic bodies) kept to the objects that can be awake: statics sleep but for those
// woken for the next step. The same objects are met in the same order, without reading each
// static every step.
class StepWorld final : public btDiscreteDynamicsWorld {
public:
    StepWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
              const std::vector<ColliderState*>& wokenStatics)
        : btDiscreteDynamicsWorld(d, b, s, c), woken_(wokenStatics) {}

    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
        stale_ = true;
    }
    void removeCollisionObject(btCollisionObject* o) override {
        btDiscreteDynamicsWorld::removeCollisionObject(o);
        stale_ = true;
    }
    void addRigidBody(btRigidBody* b) override {
        btDiscreteDynamicsWorld::addRigidBody(b);
        stale_ = true;
    }
    void addRigidBody(btRigidBody* b, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
        stale_ = true;
    }
    void removeRigidBody(btRigidBody* b) override {
        btDiscreteDynamicsWorld::removeRigidBody(b);  // removes it from the object array without asking us
        stale_ = true;
    }

    void updateAabbs() override {
        if (m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
        const std::vector<btCollisionObject*>* list = &Movers();
        if (!woken_.empty()) {
            // Woken statics among them, in the world's order.
            merged_ = movers_;
            for (ColliderState* cs : woken_)
                if (cs->object && cs->object->getWorldArrayIndex() >= 0) merged_.push_back(cs->object.get());
            std::sort(merged_.begin(), merged_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
                return a->getWorldArrayIndex() < b->getWorldArrayIndex();
            });
            list = &merged_;
        }
        for (btCollisionObject* o : *list)
            if (o->isActive()) updateSingleAabb(o);
    }

protected:
    void saveKinematicState(btScalar dt) override {
        for (btCollisionObject* o : Movers()) {
            btRigidBody* body = btRigidBody::upcast(o);
            if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(dt);
        }
    }

private:
    // Everything but the statics, in the world's order (which only adding and removing change).
    const std::vector<btCollisionObject*>& Movers() {
        if (!stale_) return movers_;
        stale_ = false;
        movers_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            const ObjRec* r = RecOf(o);
            if (!r || (r->kind != ObjKind::StaticCollider && r->kind != ObjKind::StaticTrigger)) movers_.push_back(o);
        }
        return movers_;
    }

    const std::vector<ColliderState*>& woken_;
    std::vector<btCollisionObject*> movers_, merged_;
    bool stale_ = true;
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

    ~Impl() {
        for (JointState* j : joints) {
            if (j->constraint) world->removeConstraint(j->constraint.get());
            if (j->joint) j->joint->state_ = nullptr;
            delete j;
        }
        for (ColliderState* c : colliders) {
            if (c->object) world->removeCollisionObject(c->object.get());
            if (c->collider) c->collider->state_ = nullptr;
            delete c;
        }
        for (BodyState* b : bodies) {
            world->removeRigidBody(b->body.get());
            if (b->rb) b->rb->state_ = nullptr;
            delete b;
        }
        for (ColliderState* c : deadColliders) delete c;
        for (BodyState* b : deadBodies) delete b;
        world.reset();
        solver.reset();
        broadphase.reset();
        dispatcher.reset();
        config.reset();
    }
};

World& World::Get() {
    static World world;
    static bool registered = (Runtime::Get().AddSystem(&world), true);
    (void)registered;
    return world;
}

World::World() = default;

btDiscreteDynamicsWorld* World::dynamics() {
    if (impl_) return impl_->world.get();
    impl_ = std::make_unique<Impl>();
    Wake(SystemPhase::FixedStep);
    auto& I = *impl_;
    I.config = std::make_unique<btDefaultCollisionConfiguration>();
    I.dispatcher = std::make_unique<btCollisionDispatcher>(I.config.get());
    I.broadphase = std::make_unique<QueryBroadphase>();
    I.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    I.world = std::make_unique<StepWorld>(I.dispatcher.get(), I.broadphase.get(), I.solver.get(), I.config.get(),
                                          I.wokenStatics);
    I.filter.world = this;
    I.filter.pairs = I.world->getPairCache();
    I.world->getPairCache()->setOverlapFilterCallback(&I.filter);
    // Statics sleep and only what is awake moves; a static's box is updated where it is moved.
    I.world->setForceUpdateAllAabbs(false);
    I.world->setGravity(ToBt(gravity_));
    I.world->getSolverInfo().m_numIterations = std::max(1, solverIterations);
    I.querySphere = std::make_unique<btSphereShape>(1.f);
    I.queryBox = std::make_unique<QueryBoxShape>();
    I.queryCapsule = std::make_unique<QueryCapsuleShape>();
    I.queryObject = std::make_unique<btCollisionObject>();
    I.pairs.reserve(256);
    I.scratch.reserve(256);
    return I.world.get();
}

void World::OnReset() {
    impl_.reset();
    gravity_ = {0, -9.81f, 0};
    queriesHitTriggers = true;
    solverIterations = 10;
}

void World::SetGravity(const Vector3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        Log::Warning("Physics: gravity must be finite; kept the old value");
        return;
    }
    gravity_ = g;
    if (impl_) impl_->world->setGravity(ToBt(g));
}

btSphereShape* World::querySphere() {
    dynamics();
    return impl_->querySphere.get();
}
btConvexShape* World::QueryBox(const Vector3& he) {
    dynamics();
    impl_->queryBox->Set(ToBt(glm::abs(he)));
    return impl_->queryBox.get();
}
btConvexShape* World::QueryCapsule(float radius, float halfHeight) {
    dynamics();
    impl_->queryCapsule->Set(radius, halfHeight);
    return impl_->queryCapsule.get();
}

BodyState* World::BodyOf(Rigidbody* rb) const { return rb ? rb->state_ : nullptr; }
FieldWatch& World::WatchOf(const ColliderState* cs) { return impl_->WatchOf(cs); }

// ---------------------------------------------------------------- filtering

bool World::ShouldPair(const ObjRec* a, const ObjRec* b) const {
    if (a->body && a->body == b->body) return false;
    auto dynamic = [](const ObjRec* r) { return r->kind == ObjKind::Body && !r->body->kinematic; };
    auto moving = [](const ObjRec* r) { return r->kind != ObjKind::StaticCollider && r->kind != ObjKind::StaticTrigger; };
    auto trigger = [](const ObjRec* r) { return r->kind == ObjKind::StaticTrigger || r->kind == ObjKind::BodyTrigger; };
    if (!moving(a) && !moving(b)) return false;
    if (!dynamic(a) && !dynamic(b) && !trigger(a) && !trigger(b)) return false;
    if (!Layers::Collides(a->go->layer, b->go->layer)) return false;
    if (!impl_->ignored.empty()) {
        // Object level: any ignored collider pair between the two keeps them apart.
        auto collidersOf = [](const ObjRec* r, ColliderState* const*& begin, size_t& n) {
            if (r->collider) {
                begin = &r->collider;
                n = 1;
            } else {
                begin = r->body->shapes.data();
                n = r->body->shapes.size();
            }
        };
        ColliderState* const* ab;
        ColliderState* const* bb;
        size_t an, bn;
        collidersOf(a, ab, an);
        collidersOf(b, bb, bn);
        for (size_t i = 0; i < an; ++i)
            for (size_t j = 0; j < bn; ++j)
                if (impl_->ignored.count(PairKey(ab[i]->id, bb[j]->id))) return false;
    }
    return true;
}

void World::SetIgnore(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    dynamics();
    auto& I = *impl_;
    uint64_t ia = a->GetInstanceID(), ib = b->GetInstanceID();
    uint64_t key = PairKey(ia, ib);
    if (ignore) {
        if (!I.ignored.insert(key).second) return;
        I.ignoredIds.emplace_back(std::min(ia, ib), std::max(ia, ib));
        // Drop a pair that already exists so contacts stop at once.
        auto objectOf = [](Collider* c) -> btCollisionObject* {
            ColliderState* cs = c->state_;
            if (!cs) return nullptr;
            if (cs->object) return cs->object.get();
            return cs->body ? cs->body->body.get() : nullptr;
        };
        btCollisionObject* oa = objectOf(a);
        btCollisionObject* ob = objectOf(b);
        if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
            I.world->getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(),
                                                           I.dispatcher.get());
    } else {
        I.ignored.erase(key);
        std::erase(I.ignoredIds, std::make_pair(std::min(ia, ib), std::max(ia, ib)));
        // Let the broadphase look at the two again.
        for (Collider* c : {a, b})
            if (ColliderState* cs = c->state_) {
                btCollisionObject* o = cs->object ? cs->object.get() : (cs->body ? cs->body->body.get() : nullptr);
                if (o && o->getBroadphaseHandle())
                    I.world->getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), I.dispatcher.get());
            }
    }
}

bool World::IsIgnored(const Collider* a, const Collider* b) const {
    if (!impl_ || !a || !b) return false;
    return impl_->ignored.count(PairKey(a->GetInstanceID(), b->GetInstanceID())) != 0;
}

bool World::Passes(const ColliderState* cs, const QueryFilter& f) const {
    if (!cs || !cs->live || !cs->inWorld) return false;
    const Collider* c = cs->collider;
    int layer = cs->go->layer;
    if (!LayerValid(layer)) return false;
    if (f.solidOnlyForLayer) {
        if (!Layers::Collides(f.layer, layer)) return false;
    } else if (!(f.layerMask & (1u << layer))) {
        return false;
    }
    if (cs->appliedTrigger && !f.hitTriggers) return false;
    if (f.ignoreBody && cs->body == f.ignoreBody) return false;
    if (f.ignorePairWith && IsIgnored(f.ignorePairWith, c)) return false;
    return true;
}

ColliderState* World::Resolve(const btCollisionObject* obj, int childIndex) const {
    ObjRec* r = RecOf(obj);
    if (!r) return nullptr;
    if (r->collider) return r->collider;
    if (!r->body) return nullptr;
    auto& shapes = r->body->shapes;
    if (childIndex >= 0 && childIndex < static_cast<int>(shapes.size())) return shapes[childIndex];
    return shapes.size() == 1 ? shapes[0] : nullptr;
}

// ---------------------------------------------------------------- shapes

namespace {

std::unique_ptr<btCollisionShape> BuildShape(ColliderState* cs, const ColliderShape& s, const Vector3& scale,
                                             bool onBody) {
    using K = ColliderShape::Kind;
    const float kMin = 1e-4f;
    switch (s.kind) {
        case K::Box: {
            Vector3 he = glm::max(glm::abs(s.size) * scale * 0.5f, Vector3(kMin));
            return std::make_unique<btBoxShape>(ToBt(he));
        }
        case K::Sphere: {
            float r = std::max(std::abs(s.radius) * std::max({scale.x, scale.y, scale.z}), kMin);
            return std::make_unique<btSphereShape>(r);
        }
        case K::Capsule: {
            int axis = std::clamp(s.direction, 0, 2);
            float along = scale[axis];
            float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            float r = std::max(std::abs(s.radius) * across, kMin);
            float cyl = std::max(std::abs(s.height) * along - 2 * r, 0.f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
        case K::Mesh: {
            if (!s.vertices || !s.triangles || s.vertices->empty() || s.triangles->size() < 3) return nullptr;
            if (onBody || s.convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vector3& v : *s.vertices) hull->addPoint(ToBt(v * scale), false);
                hull->recalcLocalAabb();
                return hull;
            }
            cs->meshVertices.clear();
            for (const Vector3& v : *s.vertices) cs->meshVertices.push_back(ToBt(v * scale));
            cs->meshIndices.assign(s.triangles->begin(), s.triangles->begin() + (s.triangles->size() / 3) * 3);
            cs->meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(cs->meshIndices.size() / 3), cs->meshIndices.data(), 3 * sizeof(int),
                static_cast<int>(cs->meshVertices.size()), cs->meshVertices[0].m_floats, sizeof(btVector3));
            return std::make_unique<btBvhTriangleMeshShape>(cs->meshInterface.get(), true, true);
        }
        case K::None: break;
    }
    return nullptr;
}

btTransform ObjectPose(Transform* t) { return ToBt(t->position(), t->rotation()); }

}  // namespace

// ---------------------------------------------------------------- colliders

static BodyState* FindOwner(Collider* c) {
    for (Transform* t = c->transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject()->components()) {
            if (comp->IsDestroying() || !GameObject::Matches<Rigidbody>(comp.get())) continue;
            auto* rb = static_cast<Rigidbody*>(comp.get());
            if (BodyState* b = World::Get().BodyOf(rb)) return b;
        }
    }
    return nullptr;
}

namespace {
void RebuildBody(World& w, BodyState* b, std::vector<std::unique_ptr<btCompoundShape>>& retired);
void AddOwnObject(btDiscreteDynamicsWorld* world, ColliderState* cs, ObjKind kind) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(cs->shape.get());
    Vector3 p, s;
    Quaternion q;
    ColliderPose(cs->collider, p, q, s);
    obj->setWorldTransform(ToBt(p, q));
    obj->setInterpolationWorldTransform(obj->getWorldTransform());
    int flags = 0;
    if (kind == ObjKind::StaticCollider || kind == ObjKind::StaticTrigger) flags |= btCollisionObject::CF_STATIC_OBJECT;
    else flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kind == ObjKind::StaticTrigger || kind == ObjKind::BodyTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    if (kind != ObjKind::StaticCollider && kind != ObjKind::StaticTrigger) obj->setActivationState(DISABLE_DEACTIVATION);
    obj->setFriction(cs->collider->friction);
    obj->setRestitution(cs->collider->bounciness);
    cs->appliedFriction = cs->collider->friction;
    cs->appliedBounciness = cs->collider->bounciness;
    cs->rec.kind = kind;
    cs->rec.collider = cs;
    cs->rec.body = kind == ObjKind::BodyTrigger ? cs->body : nullptr;
    cs->rec.go = cs->go;
    obj->setUserPointer(&cs->rec);
    cs->object = std::move(obj);
    world->addCollisionObject(cs->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}
}  // namespace

static void Attach(World& w, ColliderState* cs, std::vector<std::unique_ptr<btCompoundShape>>& retired) {
    btDiscreteDynamicsWorld* world = w.dynamics();
    Collider* c = cs->collider;
    ColliderShape s = c->Shape();
    Vector3 p, scale;
    Quaternion q;
    ColliderPose(c, p, q, scale);
    cs->applied = s;
    cs->appliedScale = scale;
    cs->appliedTrigger = c->isTrigger;
    cs->poseVersion = c->transform()->WorldPoseVersion();
    cs->inWorld = true;
    cs->listenKey = ~uint64_t(0);  // its body, and so who listens, may have changed
    c->transform()->WatchMoves();
    BodyState* owner = cs->controller ? nullptr : FindOwner(c);
    cs->shape = BuildShape(cs, s, scale, owner && !c->isTrigger);
    SnapFields(w.WatchOf(cs), cs);
    if (!cs->shape) return;  // nothing to collide with until the shape is valid
    if (cs->controller) {
        AddOwnObject(world, cs, ObjKind::Controller);
    } else if (owner && !c->isTrigger) {
        cs->body = owner;
        owner->shapes.push_back(cs);
        RebuildBody(w, owner, retired);
    } else if (owner) {
        cs->body = owner;
        owner->triggers.push_back(cs);
        AddOwnObject(world, cs, ObjKind::BodyTrigger);
    } else {
        AddOwnObject(world, cs, c->isTrigger ? ObjKind::StaticTrigger : ObjKind::StaticCollider);
        w.WakeStatic(cs);
    }
}

void World::WakeStatic(ColliderState* cs) {
    if (!cs->object || (cs->rec.kind != ObjKind::StaticCollider && cs->rec.kind != ObjKind::StaticTrigger)) return;
    cs->object->setActivationState(ACTIVE_TAG);
    if (cs->woken) return;
    cs->woken = true;
    impl_->wokenStatics.push_back(cs);
}

void World::UpdateControllerPose(ColliderState* cs) {
    if (!cs || !cs->object) return;
    Vector3 p, s;
    Quaternion q;
    ColliderPose(cs->collider, p, q, s);
    cs->object->setWorldTransform(ToBt(p, q));
    cs->poseVersion = cs->transform->WorldPoseVersion();
    impl_->world->updateSingleAabb(cs->object.get());
}

// ---------------------------------------------------------------- events

namespace {

void SendTo(GameObject* g, int kind, bool trigger, const Collision& collision, Collider* other) {
    if (!g || g->IsDestroying() || !g->activeInHierarchy()) return;
    const auto& comps = g->components();
    size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsDestroying() || !c->awakeCalled()) continue;
        uint32_t hooks = c->GetType().hooks;
        if (trigger) {
            if (!(hooks & kHookTrigger)) continue;
            c->Guarded("OnTrigger", [&] {
                if (kind == 0) c->OnTriggerEnter(other);
                else if (kind == 1) c->OnTriggerStay(other);
                else c->OnTriggerExit(other);
            });
        } else {
            if (!(hooks & kHookCollision)) continue;
            c->Guarded("OnCollision", [&] {
                if (kind == 0) c->OnCollisionEnter(collision);
                else if (kind == 1) c->OnCollisionStay(collision);
                else c->OnCollisionExit(collision);
            });
        }
        if (g->IsDestroying() || !g->activeInHierarchy()) return;
    }
}

bool WantsEvents(GameObject* g, bool trigger) {
    if (!g || g->IsDestroying() || !g->activeInHierarchy()) return false;
    uint32_t want = trigger ? kHookTrigger : kHookCollision;
    for (auto& c : g->components())
        if (c->GetType().hooks & want) return true;
    return false;
}

}  // namespace

// Which hooks the collider's object (and its body's object) has: 1 contact, 2 trigger.
// Kept until a component with such hooks is added or freed anywhere.
static int ListensTo(ColliderState* cs, uint64_t listenerEpoch) {
    if (cs->listenKey == listenerEpoch) return cs->listens;
    GameObject* g1 = cs->go;
    GameObject* g2 = cs->body && cs->body->rb ? cs->body->go : nullptr;
    if (g2 == g1) g2 = nullptr;
    cs->listenKey = listenerEpoch;
    cs->listens = (WantsEvents(g1, false) || WantsEvents(g2, false) ? 1 : 0) |
                  (WantsEvents(g1, true) || WantsEvents(g2, true) ? 2 : 0);
    return cs->listens;
}

static void DeliverPair(World::Impl& I, World::Impl::Pair& p, int kind) {
    if (kind != World::Impl::kExit && (p.removed || !p.a->live || !p.b->live)) return;
    const uint64_t epoch = Runtime::Get().listenerChanges();
    for (int side = 0; side < 2; ++side) {
        ColliderState* self = side == 0 ? p.a : p.b;
        ColliderState* other = side == 0 ? p.b : p.a;
        Collider* otherCollider = other->collider;
        GameObject* g1 = self->go;
        GameObject* g2 = self->body && self->body->rb ? self->body->go : nullptr;
        if (g2 == g1) g2 = nullptr;
        // Most objects listen to nothing; skip building their view of the contact.
        if (!(ListensTo(self, epoch) & (p.trigger ? 2 : 1))) continue;
        Collision& col = I.scratchCollision;
        if (!p.trigger) {
            Rigidbody* orb = other->body ? other->body->rb : nullptr;
            col.collider = otherCollider;
            col.rigidbody = orb;
            col.gameObject = otherCollider->gameObject();
            col.transform = orb ? orb->transform() : otherCollider->transform();
            col.contacts.resize(p.points.size());
            float sign = side == 0 ? 1.f : -1.f;
            for (size_t i = 0; i < p.points.size(); ++i) {
                col.contacts[i] = p.points[i];
                col.contacts[i].normal *= sign;
                col.contacts[i].thisCollider = self->collider;
                col.contacts[i].otherCollider = otherCollider;
            }
            col.relativeVelocity = p.relativeVelocity * sign;
            col.impulse = p.impulse * sign;
        }
        SendTo(g1, kind, p.trigger, col, otherCollider);
        if (g2) SendTo(g2, kind, p.trigger, col, otherCollider);
    }
}

// Exits for every pair touching `cs`, now or after the current delivery.
static void ExitPairsOf(World::Impl& I, ColliderState* cs) {
    bool any = false;
    for (size_t i = 0; i < I.pairCount; ++i) {
        auto& p = I.pairs[i];
        if (p.removed || (p.a != cs && p.b != cs)) continue;
        p.removed = true;
        I.pendingExits.push_back(p);
        any = true;
    }
    if (!any) return;
    size_t w = 0;
    for (size_t i = 0; i < I.pairCount; ++i) {
        if (I.pairs[i].removed) continue;
        if (w != i) std::swap(I.pairs[w], I.pairs[i]);
        ++w;
    }
    I.pairCount = w;
}

static void FlushExits(World::Impl& I) {
    if (I.delivering) return;
    I.delivering = true;
    while (!I.pendingExits.empty()) {
        auto batch = std::move(I.pendingExits);
        I.pendingExits.clear();
        for (auto& p : batch) DeliverPair(I, p, World::Impl::kExit);
    }
    I.delivering = false;
    for (ColliderState* c : I.deadColliders) delete c;
    I.deadColliders.clear();
    for (BodyState* b : I.deadBodies) delete b;
    I.deadBodies.clear();
}

// Bodies asleep on or against a static that changes or moves wake up: Bullet leaves them
// resting on what is no longer there.
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* body = btRigidBody::upcast(obj); body && !body->isStaticOrKinematicObject())
            body->activate(true);
        return true;
    }
};

static void WakeAround(World::Impl& I, const ColliderState* cs) {
    const btCollisionObject* o = cs->object.get();
    // A trigger holds nothing up, nor does a static that has not been through a step yet.
    if (!o || !o->getBroadphaseHandle() || cs->rec.kind != ObjKind::StaticCollider || cs->fresh) return;
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    const btVector3 reach(0.05f, 0.05f, 0.05f);
    WakeBodies wake;
    I.world->getBroadphase()->aabbTest(p->m_aabbMin - reach, p->m_aabbMax + reach, wake);
}

static void Detach(World& w, World::Impl& I, ColliderState* cs, bool rebuildOwner) {
    ExitPairsOf(I, cs);
    WakeAround(I, cs);
    if (cs->object) {
        I.world->removeCollisionObject(cs->object.get());
        cs->object.reset();
    }
    if (BodyState* b = cs->body) {
        std::erase(b->shapes, cs);
        std::erase(b->triggers, cs);
        cs->body = nullptr;
        if (rebuildOwner) RebuildBody(w, b, I.retiredCompounds);
    }
    cs->inWorld = false;
}

void World::AddCollider(Collider* c) {
    if (!c || c->state_ || !c->JoinsWorld()) return;
    dynamics();
    auto* cs = new ColliderState();
    cs->collider = c;
    cs->transform = c->transform();
    cs->go = c->gameObject();
    cs->id = c->GetInstanceID();
    cs->controller = GameObject::Matches<CharacterController>(c);
    c->state_ = cs;
    cs->index = static_cast<uint32_t>(impl_->colliders.size());
    impl_->colliders.push_back(cs);
    impl_->watch.emplace_back();
    cs->fresh = true;
    impl_->fresh.push_back(cs);
    Attach(*this, cs, impl_->retiredCompounds);
}

void World::RemoveCollider(Collider* c) {
    if (!c || !c->state_ || !impl_) return;
    auto& I = *impl_;
    ColliderState* cs = c->state_;
    Detach(*this, I, cs, true);
    cs->live = false;
    c->state_ = nullptr;
    I.colliders.erase(I.colliders.begin() + cs->index);
    I.watch.erase(I.watch.begin() + cs->index);
    for (size_t i = cs->index; i < I.colliders.size(); ++i) I.colliders[i]->index = static_cast<uint32_t>(i);
    if (cs->woken) std::erase(I.wokenStatics, cs);
    if (cs->fresh) std::erase(I.fresh, cs);
    // The shape may still be referenced by a compound that is retired with it.
    I.deadColliders.push_back(cs);
    FlushExits(I);
}

// ---------------------------------------------------------------- bodies

namespace {

void ApplyMass(BodyState* b);

// `kept` and `keptAngular`: the body's velocities held for it while it is kinematic.
void ApplyBodyFlags(World& w, BodyState* b, Vector3& kept, Vector3& keptAngular) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    btDiscreteDynamicsWorld* world = w.dynamics();
    bool inWorld = body->isInWorld();
    if (inWorld) world->removeRigidBody(body);
    const bool wasKinematic = b->kinematic;
    b->kinematic = rb->isKinematic;
    b->detect = rb->detectCollisions;
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!b->detect) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    // A body that was kinematic has no mass, which Bullet takes for a static object: it would
    // go back into the world without ever being simulated. Its mass comes first.
    if (!b->kinematic) ApplyMass(b);
    if (b->kinematic) {
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // From here on the kept velocities are only what a caller sets while it is held.
        if (!wasKinematic) kept = keptAngular = Vector3(0, 0, 0);
    } else {
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
        // A kinematic body had no mass, which Bullet marks as static: with that mark it would
        // join the world outside the moving bodies and never move again.
        ApplyMass(b);
        // Bullet gives a kinematic body the speed of its last move, a teleport as much as a
        // push: let go, it starts with what a caller set (at rest by default), not with that.
        if (wasKinematic) {
            body->setLinearVelocity(ToBt(kept));
            body->setAngularVelocity(ToBt(keptAngular));
        }
    }
    world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b->mass = -1;  // mass properties again (kinematic bodies have none)
    b->gravityDirty = true;  // re-adding it to the world may have reset its gravity
}

void RebuildBody(World& w, BodyState* b, std::vector<std::unique_ptr<btCompoundShape>>& retired) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    Transform* t = rb->transform();
    Vector3 P = t->position();
    Quaternion R = t->rotation();
    Quaternion invR = glm::inverse(R);
    // Centre of mass: from the colliders unless the game set it.
    Vector3 com{0, 0, 0};
    if (rb->automaticCenterOfMass) {
        float total = 0;
        for (ColliderState* cs : b->shapes) {
            Vector3 p, s;
            Quaternion q;
            ColliderPose(cs->collider, p, q, s);
            float v = std::max(ShapeVolume(cs->applied, cs->appliedScale), 1e-6f);
            com += (invR * (p - P)) * v;
            total += v;
        }
        if (total > 0) com /= total;
    } else {
        com = rb->centerOfMassLocal;
    }
    b->com = com;
    btCollisionShape* newShape = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    bool direct = false;
    for (ColliderState* cs : b->shapes) {
        Vector3 p, s;
        Quaternion q;
        ColliderPose(cs->collider, p, q, s);
        cs->localInBody = btTransform(ToBt(invR * q), ToBt(invR * (p - P) - com));
        cs->poseVersion = cs->collider->transform()->WorldPoseVersion();
    }
    if (b->shapes.size() == 1) {
        const btTransform& l = b->shapes[0]->localInBody;
        direct = l.getOrigin().length2() < 1e-10f && std::abs(std::abs(l.getRotation().w()) - 1.f) < 1e-6f;
    }
    if (b->shapes.empty()) {
        newShape = b->empty.get();
    } else if (direct) {
        newShape = b->shapes[0]->shape.get();
    } else {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->shapes.size()));
        for (ColliderState* cs : b->shapes) compound->addChildShape(cs->localInBody, cs->shape.get());
        newShape = compound.get();
    }
    b->rec.collider = direct ? b->shapes[0] : nullptr;
    b->rec.go = direct ? b->shapes[0]->go : b->go;
    btDiscreteDynamicsWorld* world = w.dynamics();
    if (body->getBroadphaseHandle())
        world->getPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(), world->getDispatcher());
    body->setCollisionShape(newShape);
    if (b->compound) retired.push_back(std::move(b->compound));
    b->compound = std::move(compound);
    if (!b->shapes.empty()) {
        body->setFriction(b->shapes[0]->collider->friction);
        body->setRestitution(b->shapes[0]->collider->bounciness);
    }
    // Body origin sits on the centre of mass.
    btTransform pose = ToBt(P + R * com, R);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    b->mass = -1;
    b->shapeDirty = false;
    if (body->isInWorld()) world->updateSingleAabb(body);
}

void ApplyMass(BodyState* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    float m = b->kinematic ? 0.f : std::max(rb->mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = body->getCollisionShape();
    if (m > 0 && shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(m, inertia);
    else if (m > 0) inertia.setValue(m * 0.1f, m * 0.1f, m * 0.1f);
    body->setMassProps(m, inertia);
    body->updateInertiaTensor();
    b->mass = rb->mass;
}

int DepthOf(Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

}  // namespace

void World::AddBody(Rigidbody* rb) {
    if (!rb || rb->state_) return;
    btDiscreteDynamicsWorld* world = dynamics();
    auto& I = *impl_;
    auto* b = new BodyState();
    b->rb = rb;
    b->transform = rb->transform();
    b->go = rb->gameObject();
    b->id = rb->GetInstanceID();
    b->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(rb->mass, 1e-7f), nullptr, b->empty.get());
    b->body = std::make_unique<btRigidBody>(ci);
    b->rec.kind = ObjKind::Body;
    b->rec.body = b;
    b->rec.go = b->go;
    b->body->setUserPointer(&b->rec);
    b->body->setWorldTransform(ObjectPose(rb->transform()));
    rb->state_ = b;
    rb->transform()->WatchMoves();
    // Parents first, so writing a parent back never drags a child body.
    int depth = DepthOf(rb->transform());
    auto it = std::find_if(I.bodies.begin(), I.bodies.end(),
                           [&](BodyState* o) { return DepthOf(o->rb->transform()) > depth; });
    I.bodies.insert(it, b);
    ApplyBodyFlags(*this, b, rb->velocity_, rb->angularVelocity_);
    // Colliders below join this body (static ones, or ones on a body further up).
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>()) {
        ColliderState* cs = c->state_;
        if (!cs || cs->controller) continue;
        Detach(*this, I, cs, true);
        Attach(*this, cs, I.retiredCompounds);
    }
    RebuildBody(*this, b, I.retiredCompounds);
    if (!b->kinematic) {
        b->body->setLinearVelocity(ToBt(rb->velocity_));
        b->body->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    b->poseVersion = rb->transform()->WorldPoseVersion();
    (void)world;
    FlushExits(I);
}

void World::RemoveBody(Rigidbody* rb) {
    if (!rb || !rb->state_ || !impl_) return;
    auto& I = *impl_;
    BodyState* b = rb->state_;
    // A held body keeps what a caller set, not the speed of its last move.
    if (!b->kinematic) {
        rb->velocity_ = FromBt(b->body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    }
    for (JointState* j : I.joints) {
        if (j->a != b && j->b != b) continue;
        if (j->constraint) I.world->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
    }
    std::vector<ColliderState*> moved = b->shapes;
    moved.insert(moved.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderState* cs : moved) Detach(*this, I, cs, false);
    I.world->removeRigidBody(b->body.get());
    b->live = false;
    rb->state_ = nullptr;
    std::erase(I.bodies, b);
    b->rb = nullptr;
    for (ColliderState* cs : moved) Attach(*this, cs, I.retiredCompounds);
    I.deadBodies.push_back(b);
    FlushExits(I);
}

void World::TeleportBody(BodyState* b) {
    Transform* t = b->transform;
    Quaternion R = t->rotation();
    btTransform pose = ToBt(t->position() + R * b->com, R);
    b->body->setWorldTransform(pose);
    if (!b->kinematic) b->body->setInterpolationWorldTransform(pose);
    b->body->activate(true);
    impl_->world->updateSingleAabb(b->body.get());
    b->poseVersion = t->WorldPoseVersion();
}

// ---------------------------------------------------------------- sync

// Colliders and bodies on a moved transform or below it; only watched branches are walked.
void World::CollectMoved(Transform* t) {
    auto& I = *impl_;
    const TypeInfo* colliderType = &Collider::StaticType();
    const TypeInfo* bodyType = &Rigidbody::StaticType();
    for (auto& comp : t->gameObject()->components()) {
        Component* c = comp.get();
        // One walk up the type chain finds either base.
        const TypeInfo* type = &c->GetType();
        while (type && type != colliderType && type != bodyType) type = type->base;
        if (type == colliderType) {
            ColliderState* cs = static_cast<Collider*>(c)->state_;
            if (cs && !cs->queued) {
                cs->queued = true;
                I.WatchOf(cs).queued = true;
                I.checks.push_back(cs);
            }
        } else if (type == bodyType) {
            BodyState* b = static_cast<Rigidbody*>(c)->state_;
            if (b && !b->queued) {
                b->queued = true;
                I.bodyChecks.push_back(b);
            }
        }
    }
    for (int i = 0, n = t->childCount(); i < n; ++i)
        if (Transform* child = t->GetChild(i); child->watched()) CollectMoved(child);
}

void World::TakeMoves() {
    if (!Transform::AnyMoved()) return;
    auto& I = *impl_;
    I.moved.clear();
    Transform::TakeMoved(I.moved);
    for (Transform* t : I.moved) CollectMoved(t);
}

// One collider's trigger flag, owner, shape and pose into Bullet. `moved`: its transform
// or a parent moved since the last sync; `fields`: also compare its shape and material.
void World::CheckCollider(ColliderState* cs, bool moved, bool fields) {
    auto& I = *impl_;
    Collider* c = cs->collider;
    uint64_t v = 0;
    if (moved) {
        v = cs->transform->WorldPoseVersion();
        moved = v != cs->poseVersion;
    }
    if (!moved && !fields) return;
    ColliderShape s = c->Shape();
    bool reattach = c->isTrigger != cs->appliedTrigger || !cs->shape;
    // A collider on its body's own object keeps that body however it moves.
    if (!reattach && moved && !cs->controller && !(cs->body && cs->body->transform == cs->transform) &&
        FindOwner(c) != cs->body)
        reattach = true;
    if (!reattach && moved && cs->body && cs->transform == cs->body->transform && s == cs->applied) {
        // On its body's own object only a new scale reshapes it; the body syncs the pose.
        Vector3 scale = glm::abs(cs->transform->lossyScale());
        if (glm::any(glm::greaterThan(glm::abs(scale - cs->appliedScale), Vector3(1e-6f))))
            reattach = true;
        else
            cs->poseVersion = v;
    } else if (!reattach && (moved || !(s == cs->applied))) {
        Vector3 p, scale;
        Quaternion q;
        ColliderPose(c, p, q, scale);
        if (!(s == cs->applied) || glm::any(glm::greaterThan(glm::abs(scale - cs->appliedScale), Vector3(1e-6f)))) {
            reattach = true;
        } else if (cs->object) {
            WakeAround(I, cs);
            cs->object->setWorldTransform(ToBt(p, q));
            I.world->updateSingleAabb(cs->object.get());
            cs->poseVersion = v;
            WakeStatic(cs);
        } else if (BodyState* body = cs->body) {
            // Only a move relative to the body reshapes it.
            Transform* bt = body->transform;
            if (cs->transform != bt) {
                Quaternion invR = glm::inverse(bt->rotation());
                btTransform local(ToBt(invR * q), ToBt(invR * (p - bt->position()) - body->com));
                const btTransform& old = cs->localInBody;
                if ((local.getOrigin() - old.getOrigin()).length2() > 1e-10f ||
                    std::abs(std::abs(local.getRotation().dot(old.getRotation())) - 1.f) > 1e-6f) {
                    body->shapeDirty = true;
                    if (!body->queued) {
                        body->queued = true;
                        I.bodyChecks.push_back(body);
                    }
                }
            }
            cs->poseVersion = v;
        }
    }
    if (reattach) {
        // The old shape may sit in a compound until the body is rebuilt.
        if (cs->shape) I.retiredShapes.push_back(std::move(cs->shape));
        Detach(*this, I, cs, true);
        Attach(*this, cs, I.retiredCompounds);
    }
    if (fields && cs->object && (c->friction != cs->appliedFriction || c->bounciness != cs->appliedBounciness)) {
        cs->object->setFriction(c->friction);
        cs->object->setRestitution(c->bounciness);
        cs->appliedFriction = c->friction;
        cs->appliedBounciness = c->bounciness;
    }
}

// A body's shape after its colliders changed, and its pose after its transform moved.
void World::CheckBodyPose(BodyState* b) {
    if (b->shapeDirty) RebuildBody(*this, b, impl_->retiredCompounds);
    if (b->transform->WorldPoseVersion() != b->poseVersion) TeleportBody(b);
}

void World::SyncBodyTunables(BodyState* b, float dt) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    if (rb->isKinematic != b->kinematic || rb->detectCollisions != b->detect)
        ApplyBodyFlags(*this, b, rb->velocity_, rb->angularVelocity_);
    if (!rb->automaticCenterOfMass && rb->centerOfMassLocal != b->com) b->shapeDirty = true;
    if (b->shapeDirty) RebuildBody(*this, b, impl_->retiredCompounds);
    if (b->mass != rb->mass) ApplyMass(b);
    b->maxAngular = rb->maxAngularVelocity;  // for the write-back after this step
    if (b->drag != rb->drag || b->angularDrag != rb->angularDrag || b->dt != dt) {
        b->drag = rb->drag;
        b->angularDrag = rb->angularDrag;
        b->dt = dt;
        body->setDamping(DampingFor(rb->drag, dt), DampingFor(rb->angularDrag, dt));
    }
    btVector3 g = rb->useGravity ? impl_->world->getGravity() : btVector3(0, 0, 0);
    if (b->gravityDirty || b->useGravity != rb->useGravity || b->gravity != g) {
        b->gravityDirty = false;
        b->useGravity = rb->useGravity;
        b->gravity = g;
        int f = body->getFlags();
        body->setFlags(rb->useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
        body->setGravity(g);
        body->activate(true);
    }
    if (b->constraints != rb->constraints) {
        b->constraints = rb->constraints;
        using RC = RigidbodyConstraints;
        auto on = [&](RC bit) { return HasAny(rb->constraints, bit) ? 0.f : 1.f; };
        body->setLinearFactor(btVector3(on(RC::FreezePositionX), on(RC::FreezePositionY), on(RC::FreezePositionZ)));
        body->setAngularFactor(btVector3(on(RC::FreezeRotationX), on(RC::FreezeRotationY), on(RC::FreezeRotationZ)));
    }
    Transform* t = b->transform;
    if (b->hasMovePosition || b->hasMoveRotation) {
        Vector3 p = b->hasMovePosition ? b->movePosition : t->position();
        Quaternion q = b->hasMoveRotation ? b->moveRotation : t->rotation();
        b->hasMovePosition = b->hasMoveRotation = false;
        t->SetPositionAndRotation(p, q);
    }
    if (t->WorldPoseVersion() != b->poseVersion) TeleportBody(b);
}

void World::Sync() {
    if (!impl_) return;
    auto& I = *impl_;
    float dt = Time::fixedDeltaTime();
    TakeMoves();
    // Colliders' fields are plain, so each is compared once a step (as bytes, from the dense
    // copies; the colliders' bytes are fetched ahead, most of the cost being memory); poses
    // only when moved.
    size_t count = I.watch.size();
    FieldWatch* watch = I.watch.data();
    for (size_t i = 0; i < count; ++i) {
        // Far enough ahead to cover a miss.
        if (i + 12 < count && watch[i + 12].len) {
            __builtin_prefetch(watch[i + 12].bytes);
            __builtin_prefetch(watch[i + 12].bytes + watch[i + 12].len - 1);  // when they straddle two lines
        }
        FieldWatch& w = watch[i];
        if (!w.queued && FieldsUnchanged(w)) continue;
        ColliderState* cs = I.colliders[i];
        // Queued by a move that was already synced (a body's pose written back): not moved.
        bool moved = w.queued && cs->transform->WorldPoseVersion() != cs->poseVersion;
        I.Unqueue(cs);
        if (!moved && FieldsUnchanged(w)) continue;
        CheckCollider(cs, moved, true);
        SnapFields(I.WatchOf(cs), cs);
        count = I.watch.size();
        watch = I.watch.data();
    }
    I.checks.clear();
    for (ColliderState* cs : I.fresh) cs->fresh = false;
    I.fresh.clear();
    for (size_t i = 0; i < I.bodies.size(); ++i) {
        if (i + 4 < I.bodies.size()) {
            __builtin_prefetch(I.bodies[i + 4]->rb);
            __builtin_prefetch(I.bodies[i + 4]->body.get());
        }
        BodyState* b = I.bodies[i];
        b->queued = false;
        SyncBodyTunables(b, dt);
    }
    I.bodyChecks.clear();
    // Joints waiting for their bodies.
    for (JointState* j : I.joints)
        if (!j->constraint && !j->broken) CreateConstraint(*this, j);
    I.retiredShapes.clear();
    I.retiredCompounds.clear();
}

void World::SyncIfMoved() {
    if (!impl_ || (!Transform::AnyMoved() && impl_->fresh.empty())) return;
    auto& I = *impl_;
    TakeMoves();
    for (ColliderState* cs : I.fresh) {
        bool moved = cs->queued;
        I.Unqueue(cs);
        if (!moved && FieldsUnchanged(I.WatchOf(cs))) continue;
        CheckCollider(cs, moved, true);
        SnapFields(I.WatchOf(cs), cs);
    }
    for (ColliderState* cs : I.checks) {
        if (!cs->queued) continue;  // fresh, done above
        I.Unqueue(cs);
        CheckCollider(cs, true, false);
    }
    I.checks.clear();
    for (size_t i = 0; i < I.bodyChecks.size(); ++i) {
        BodyState* b = I.bodyChecks[i];
        b->queued = false;
        CheckBodyPose(b);
    }
    I.bodyChecks.clear();
    I.retiredShapes.clear();
    I.retiredCompounds.clear();
}

// ---------------------------------------------------------------- joints

void CreateConstraint(World& w, JointState* j) {
    Joint* joint = j->joint;
    if (!joint->isActiveAndEnabled()) return;
    Rigidbody* rbA = joint->GetComponent<Rigidbody>();
    BodyState* a = w.BodyOf(rbA);
    if (!a) return;
    Rigidbody* rbB = joint->connectedBody.get();
    BodyState* b = rbB ? w.BodyOf(rbB) : nullptr;
    if (rbB && !b) return;  // wait for the other body
    Transform* t = joint->transform();
    Vector3 anchorWorld = t->TransformPoint(joint->anchor);
    Vector3 axisWorld = SafeNormalize(t->TransformDirection(joint->axis));
    if (axisWorld == Vec3::zero) axisWorld = t->right();
    if (joint->autoConfigureConnectedAnchor)
        joint->connectedAnchor = rbB ? rbB->transform()->InverseTransformPoint(anchorWorld) : anchorWorld;
    Vector3 connectedWorld = rbB ? rbB->transform()->TransformPoint(joint->connectedAnchor) : joint->connectedAnchor;
    btTransform worldA = a->body->getWorldTransform();
    btTransform worldB = b ? b->body->getWorldTransform() : btTransform::getIdentity();
    // Joint frame in world: x along the axis (cone twist) or z along it (hinge).
    Vector3 swing = Vec3::up;
    if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) swing = SafeNormalize(t->TransformDirection(cj->swingAxis));
    Vector3 x = axisWorld;
    Vector3 y = SafeNormalize(swing - x * glm::dot(swing, x));
    if (y == Vec3::zero) y = SafeNormalize(glm::cross(x, std::abs(x.y) < 0.9f ? Vec3::up : Vec3::right));
    Vector3 z = glm::cross(x, y);
    btMatrix3x3 basisXTwist(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btMatrix3x3 basisZAxis(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    auto frames = [&](const btMatrix3x3& basis, btTransform& fa, btTransform& fb) {
        btTransform frameWorldA(basis, ToBt(anchorWorld));
        btTransform frameWorldB(basis, ToBt(connectedWorld));
        fa = worldA.inverse() * frameWorldA;
        fb = worldB.inverse() * frameWorldB;
    };
    btRigidBody& bodyA = *a->body;
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    std::unique_ptr<btTypedConstraint> c;
    if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
        btTransform fa, fb;
        frames(basisZAxis, fa, fb);
        auto h = std::make_unique<btHingeConstraint>(bodyA, bodyB, fa, fb, false);
        if (hinge->useLimits) {
            float lo = std::min(hinge->limits.min, hinge->limits.max) * Mathf::Deg2Rad;
            float hi = std::max(hinge->limits.min, hinge->limits.max) * Mathf::Deg2Rad;
            h->setLimit(lo, hi, 0.9f, 0.3f, 1.f - 0.5f * Mathf::Clamp01(hinge->limits.bounciness));
        }
        if (hinge->useMotor)
            h->enableAngularMotor(true, hinge->motor.targetVelocity * Mathf::Deg2Rad,
                                  hinge->motor.force * Time::fixedDeltaTime());
        c = std::move(h);
    } else if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) {
        float low = cj->lowTwistLimit.limit, high = cj->highTwistLimit.limit;
        float mid = 0.5f * (low + high) * Mathf::Deg2Rad;
        btTransform fa, fb;
        frames(basisXTwist, fa, fb);
        // Centre the symmetric twist range on the asymmetric one.
        fa.setBasis(fa.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), mid)));
        auto ct = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, fa, fb);
        ct->setLimit(std::max(cj->swing2Limit.limit, 0.f) * Mathf::Deg2Rad,
                     std::max(cj->swing1Limit.limit, 0.f) * Mathf::Deg2Rad,
                     std::max(0.5f * std::abs(high - low), 0.f) * Mathf::Deg2Rad);
        c = std::move(ct);
    } else {
        btTransform fa, fb;
        frames(basisXTwist, fa, fb);
        c = std::make_unique<btFixedConstraint>(bodyA, bodyB, fa, fb);
    }
    c->setJointFeedback(&j->feedback);
    c->enableFeedback(true);
    j->anchorInA = worldA.inverse() * ToBt(anchorWorld);
    w.dynamics()->addConstraint(c.get(), !joint->enableCollision);
    bodyA.activate(true);
    if (b) b->body->activate(true);
    j->a = a;
    j->b = b;
    j->constraint = std::move(c);
}

void World::AddJoint(Joint* j) {
    if (!j || j->state_) return;
    dynamics();
    auto* js = new JointState();
    js->joint = j;
    j->state_ = js;
    // Made at the next sync, once the game has set the joint's fields.
    impl_->joints.push_back(js);
}

void World::RemoveJoint(Joint* j) {
    if (!j || !j->state_ || !impl_) return;
    JointState* js = j->state_;
    if (js->constraint) impl_->world->removeConstraint(js->constraint.get());
    std::erase(impl_->joints, js);
    j->state_ = nullptr;
    delete js;
}

// ---------------------------------------------------------------- wheels

void World::AddWheel(WheelCollider* w) {
    dynamics();
    if (std::find(impl_->wheels.begin(), impl_->wheels.end(), w) == impl_->wheels.end()) impl_->wheels.push_back(w);
}
void World::RemoveWheel(WheelCollider* w) {
    if (impl_) std::erase(impl_->wheels, w);
}

namespace {

float EffectiveMass(const btRigidBody* body, const btVector3& rel, const btVector3& dir) {
    btVector3 rxn = rel.cross(dir);
    float inv = body->getInvMass() + rxn.dot(body->getInvInertiaTensorWorld() * rxn);
    return inv > 1e-12f ? 1.f / inv : 0.f;
}

}  // namespace

bool WheelStepper::Suspension(World& world, WheelCollider* w, BodyState* b, int wheelsOnBody, float dt,
                              Contact& out) {
    btRigidBody* body = b->body.get();
    Transform* t = w->transform();
    float scale = std::abs(t->lossyScale().y);
    float radius = std::max(w->radius * scale, 1e-3f);
    float travel = std::max(w->suspensionDistance * scale, 0.f);
    Vector3 up = t->up();
    Vector3 anchor = t->TransformPoint(w->center);
    Quaternion steer = AngleAxis(w->steerAngle, up);
    Vector3 fwd = steer * t->forward();
    float inertia = std::max(0.5f * w->mass * radius * radius, 1e-4f);
    float gravity = glm::length(world.gravity());
    w->sprungMass_ = (b->kinematic ? 0.f : b->rb->mass) / std::max(wheelsOnBody, 1);

    QueryFilter f;
    f.solidOnlyForLayer = true;
    f.layer = w->gameObject()->layer;
    f.hitTriggers = false;
    f.ignoreBody = b;
    QueryHit hit;
    bool grounded = world.RayClosest(ToBt(anchor), ToBt(anchor - up * (travel + radius)), f, hit);

    float motor = w->motorTorque;
    float brake = std::max(w->brakeTorque, 0.f);
    float& omega = w->omega_;
    omega += motor / inertia * dt;
    if (!grounded) {
        w->grounded_ = false;
        w->extension_ = travel;
        float slow = (brake + w->wheelDampingRate) / inertia * dt;
        omega = std::abs(omega) <= slow ? 0.f : omega - std::copysign(slow, omega);
        w->hit_ = WheelHit{};
        return false;
    }
    w->grounded_ = true;
    float dist = hit.fraction * (travel + radius);
    w->extension_ = std::clamp(dist - radius, 0.f, travel);
    float compression = travel + radius - dist;
    btVector3 n = hit.normal;
    btVector3 upBt = ToBt(up);
    btVector3 point = hit.point + upBt * w->forceAppPointDistance;
    btVector3 rel = point - body->getCenterOfMassPosition();
    btVector3 vel = body->getVelocityInLocalPoint(rel);
    btRigidBody* ground = nullptr;
    btVector3 groundRel(0, 0, 0);
    if (hit.collider->body) {
        btRigidBody* gb = hit.collider->body->body.get();
        groundRel = hit.point - gb->getCenterOfMassPosition();
        vel -= gb->getVelocityInLocalPoint(groundRel);
        if (!hit.collider->body->kinematic) ground = gb;
    }
    // Spring around the target position, carrying this wheel's share of the weight there.
    float target = Mathf::Clamp01(w->suspensionSpring.targetPosition) * travel;
    float spring = w->sprungMass_ * gravity + w->suspensionSpring.spring * (compression - target) +
                   w->suspensionSpring.damper * -vel.dot(upBt);
    spring = std::max(spring, 0.f);
    // Pushed along the ground's normal, so a slightly tilted body does not creep on flat ground.
    if (!b->kinematic) {
        body->activate(true);
        body->applyImpulse(n * spring * dt, rel);
    }
    if (ground) ground->applyImpulse(-n * spring * dt, groundRel);

    // Tyre frame on the ground, and the slips before grip acts.
    btVector3 f0 = ToBt(fwd);
    btVector3 fdir = f0 - n * f0.dot(n);
    if (fdir.length2() < 1e-8f) fdir = f0;
    fdir.normalize();
    btVector3 sdir = n.cross(fdir).normalized();
    float vLong = vel.dot(fdir);
    float vLat = vel.dot(sdir);
    float brakeStep = brake / inertia * dt;
    bool locked = std::abs(omega) <= brakeStep;
    if (locked) omega = 0.f;
    else omega -= std::copysign(brakeStep, omega);
    float rolling = omega * radius;
    float forwardSlip = (rolling - vLong) / std::max({std::abs(vLong), std::abs(rolling), 0.1f});
    float sideSlip = std::atan2(vLat, std::max(std::abs(vLong), 0.5f));

    out.w = w;
    out.body = b->kinematic ? nullptr : body;
    out.ground = ground;
    out.rel = rel;
    out.groundRel = groundRel;
    out.fdir = fdir;
    out.sdir = sdir;
    out.maxLong = w->forwardFriction.Evaluate(forwardSlip) * std::max(w->forwardFriction.stiffness, 0.f) * spring;
    out.maxLat = w->sidewaysFriction.Evaluate(sideSlip) * std::max(w->sidewaysFriction.stiffness, 0.f) * spring;
    out.mBodyF = EffectiveMass(body, rel, fdir);
    out.mBodyS = EffectiveMass(body, rel, sdir);
    out.radius = radius;
    out.inertia = inertia;
    out.locked = locked;
    out.brakeCap = brake / radius;
    WheelHit& wh = w->hit_;
    Collider* under = hit.collider->collider;
    // A new handle only when the ground changes (or an old one died at the same address).
    if (wh.collider != under || !w->ground_.get()) w->ground_ = under;
    wh.collider = under;
    wh.point = FromBt(hit.point);
    wh.normal = FromBt(n);
    wh.forwardDir = FromBt(fdir);
    wh.sidewaysDir = FromBt(sdir);
    wh.force = spring;
    wh.forwardSlip = forwardSlip;
    wh.sidewaysSlip = sideSlip;
    return true;
}

// Grip as a few rounds of impulses with accumulated limits, so four wheels
// sharing one body settle instead of fighting each other.
void WheelStepper::Grip(std::vector<Contact>& contacts, float dt) {
    const int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        for (Contact& c : contacts) {
            if (!c.body) continue;
            btVector3 vel = c.body->getVelocityInLocalPoint(c.rel);
            if (c.ground) vel -= c.ground->getVelocityInLocalPoint(c.groundRel);
            float& omega = c.w->omega_;
            // Along the tyre.
            float vLong = vel.dot(c.fdir);
            float dLong;
            if (c.locked) {
                float cap = std::min(c.maxLong, c.brakeCap) * dt;
                float acc = std::clamp(c.accLong - vLong * c.mBodyF, -cap, cap);
                dLong = acc - c.accLong;
                c.accLong = acc;
            } else {
                float u = omega * c.radius - vLong;
                float mEff = 1.f / (1.f / std::max(c.mBodyF, 1e-6f) + c.radius * c.radius / c.inertia);
                float cap = c.maxLong * dt;
                float acc = std::clamp(c.accLong + u * mEff, -cap, cap);
                dLong = acc - c.accLong;
                c.accLong = acc;
                omega -= dLong * c.radius / c.inertia;
            }
            // Across the tyre.
            float vLat = vel.dot(c.sdir);
            float capLat = c.maxLat * dt;
            float accLat = std::clamp(c.accLat - vLat * c.mBodyS, -capLat, capLat);
            float dLat = accLat - c.accLat;
            c.accLat = accLat;
            btVector3 impulse = c.fdir * dLong + c.sdir * dLat;
            c.body->applyImpulse(impulse, c.rel);
            if (c.ground) {
                c.ground->activate(true);
                c.ground->applyImpulse(-impulse, c.groundRel);
            }
        }
    }
    for (Contact& c : contacts) {
        c.w->omega_ = std::clamp(c.w->omega_, -3000.f, 3000.f);
        (void)dt;
    }
}

// ---------------------------------------------------------------- the step

void World::OnFixedStep() {
    if (!impl_) {
        Sleep(SystemPhase::FixedStep);  // till the world is made
        return;
    }
    auto& I = *impl_;
    float dt = Time::fixedDeltaTime();
    if (!(dt > 0)) return;
    Sync();
    PushWheels(dt);
    PushHingeSprings(dt);
    for (BodyState* b : I.bodies) b->preStepVelocity = b->body->getLinearVelocity();
    I.world->stepSimulation(dt, 0, dt);
    for (ColliderState* cs : I.wokenStatics) {
        cs->woken = false;
        if (cs->object) cs->object->setActivationState(ISLAND_SLEEPING);
    }
    I.wokenStatics.clear();
    WriteBackPoses();
    BreakJoints();
    CollectContacts();
    MergeContactPairs();
    DiffContactPairs();
    DeliverContactEvents();
    DeliverJointBreaks();
}

// Wheels push their bodies before the step.
void World::PushWheels(float dt) {
    auto& I = *impl_;
    I.wheelContacts.clear();
    for (size_t i = 0; i < I.wheels.size(); ++i) {
        WheelCollider* w = I.wheels[i];
        if (!w->isActiveAndEnabled() || w->IsDestroying()) continue;
        Rigidbody* rb = w->attachedRigidbody();
        BodyState* b = BodyOf(rb);
        if (!b) continue;
        if (b->wheels.empty() || std::find(b->wheels.begin(), b->wheels.end(), w) == b->wheels.end()) {
            b->wheels.clear();
            for (WheelCollider* o : I.wheels)
                if (o->isActiveAndEnabled() && o->attachedRigidbody() == rb) b->wheels.push_back(o);
        }
        WheelStepper::Contact c{};
        if (WheelStepper::Suspension(*this, w, b, static_cast<int>(b->wheels.size()), dt, c))
            I.wheelContacts.push_back(c);
    }
    WheelStepper::Grip(I.wheelContacts, dt);
    for (WheelCollider* w : I.wheels)
        w->spinAngle_ = std::fmod(w->spinAngle_ + w->omega_ * dt * Mathf::Rad2Deg, 360.f);
}

// Hinge springs: a torque toward the target angle.
void World::PushHingeSprings(float dt) {
    for (JointState* j : impl_->joints) {
        auto* hinge = j->constraint ? dynamic_cast<HingeJoint*>(j->joint) : nullptr;
        if (!hinge || !hinge->useSpring) continue;
        auto* h = static_cast<btHingeConstraint*>(j->constraint.get());
        btRigidBody& a = h->getRigidBodyA();
        btRigidBody& b = h->getRigidBodyB();
        btVector3 axis = a.getWorldTransform().getBasis() * h->getAFrame().getBasis().getColumn(2);
        float rate = (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis);
        float torque = hinge->spring.spring * (hinge->spring.targetPosition * Mathf::Deg2Rad - h->getHingeAngle()) -
                       hinge->spring.damper * rate;
        a.activate(true);
        a.applyTorqueImpulse(axis * torque * dt);
        if (!b.isStaticOrKinematicObject()) {
            b.activate(true);
            b.applyTorqueImpulse(-axis * torque * dt);
        }
    }
}

// Poses of the moving bodies back to their transforms; what is written counts as synced.
void World::WriteBackPoses() {
    const auto& bodies = impl_->bodies;
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Each body's record, then what it points at, fetched ahead.
        if (i + 8 < bodies.size()) {
            const char* ahead = reinterpret_cast<const char*>(bodies[i + 8]);
            for (size_t at = 0; at < offsetof(BodyState, movePosition); at += 64) __builtin_prefetch(ahead + at);
        }
        if (i + 4 < bodies.size()) __builtin_prefetch(bodies[i + 4]->transform);
        BodyState* b = bodies[i];
        btRigidBody* body = b->body.get();
        if (b->kinematic || !body->isActive()) continue;
        float maxW = b->maxAngular;
        btVector3 av = body->getAngularVelocity();
        if (maxW > 0 && av.length2() > maxW * maxW) body->setAngularVelocity(av * (maxW / av.length()));
        const btTransform& tr = body->getWorldTransform();
        // Turning a basis into a quaternion is the costly part; bodies that do not turn keep theirs.
        if (!(tr.getBasis() == b->writtenBasis)) {
            b->writtenBasis = tr.getBasis();
            b->writtenRotation = FromBt(tr.getRotation());
        }
        const Quaternion R = b->writtenRotation;
        Transform* t = b->transform;
        // Bullet holds this pose already: the next sync need not look at this transform.
        t->SetPositionAndRotationHeld(FromBt(tr.getOrigin()) - R * b->com, R);
        b->poseVersion = t->WorldPoseVersion();
        for (ColliderState* cs : b->shapes)
            cs->poseVersion = cs->transform == t ? b->poseVersion : cs->transform->WorldPoseVersion();
        for (ColliderState* cs : b->triggers) UpdateControllerPose(cs);
    }
}

// Joints past their limits break; their notices go out after the contacts.
void World::BreakJoints() {
    auto& I = *impl_;
    for (JointState* j : I.joints) {
        if (!j->constraint) continue;
        Joint* joint = j->joint;
        btVector3 force = j->feedback.m_appliedForceBodyA;
        btVector3 arm = j->a->body->getWorldTransform().getBasis() * j->anchorInA;
        btVector3 torque = j->feedback.m_appliedTorqueBodyA - arm.cross(force);
        float fm = force.length(), tm = torque.length();
        if (fm > joint->breakForce || tm > joint->breakTorque) {
            I.world->removeConstraint(j->constraint.get());
            j->constraint.reset();
            j->broken = true;
            I.breaks.push_back({Ref<Joint>(joint), fm});
        }
    }
}

// The touching collider pairs of this step, from Bullet's manifolds, into `scratch`.
// A pair that no side listens to is left out before it is built.
void World::CollectContacts() {
    auto& I = *impl_;
    I.scratchCount = 0;
    const uint64_t listenerEpoch = Runtime::Get().listenerChanges();
    auto heard = [&](ColliderState* a, ColliderState* b, bool trigger) {
        int want = trigger ? 2 : 1;
        return ((ListensTo(a, listenerEpoch) | ListensTo(b, listenerEpoch)) & want) != 0;
    };
    auto velOf = [](ColliderState* cs) { return cs->body ? FromBt(cs->body->preStepVelocity) : Vector3(0, 0, 0); };
    auto newPair = [&](ColliderState* a, ColliderState* bb, bool trigger) {
        if (I.scratchCount == I.scratch.size()) I.scratch.emplace_back();
        Impl::Pair* p = &I.scratch[I.scratchCount++];
        p->a = a;
        p->b = bb;
        p->idA = a->id;
        p->idB = bb->id;
        p->trigger = trigger;
        p->removed = false;
        p->points.clear();
        p->impulse = Vec3::zero;
        p->relativeVelocity = velOf(bb) - velOf(a);
        return p;
    };
    auto addPoint = [](Impl::Pair* p, const btManifoldPoint& pt, bool swap) {
        Vector3 normal = FromBt(pt.m_normalWorldOnB) * (swap ? -1.f : 1.f);
        ContactPoint& cp = p->points.emplace_back();
        cp.point = FromBt(pt.getPositionWorldOnB());
        cp.normal = normal;
        cp.separation = pt.getDistance();
        p->impulse += normal * pt.getAppliedImpulse();
    };
    int manifolds = I.dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* man = I.dispatcher->getManifoldByIndexInternal(m);
        int np = man->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        ObjRec* r0 = RecOf(o0);
        ObjRec* r1 = RecOf(o1);
        if (!r0 || !r1) continue;
        if (r0->collider && r1->collider) {
            // One collider per side: the whole manifold is one pair, decided once.
            ColliderState* c0 = r0->collider;
            ColliderState* c1 = r1->collider;
            if (c0 == c1 || !c0->live || !c1->live) continue;
            bool trigger = c0->appliedTrigger || c1->appliedTrigger;
            if (!trigger && (c0->controller || c1->controller)) continue;
            if (!heard(c0, c1, trigger)) continue;
            float reach = trigger ? 0.f : 0.01f;
            bool swap = c0->id > c1->id;
            ColliderState* a = swap ? c1 : c0;
            ColliderState* bb = swap ? c0 : c1;
            Impl::Pair* p = nullptr;
            for (int k = 0; k < np; ++k) {
                const btManifoldPoint& pt = man->getContactPoint(k);
                if (pt.getDistance() > reach) continue;
                if (!p) p = newPair(a, bb, trigger);
                if (trigger) break;  // triggers carry no points
                addPoint(p, pt, swap);
            }
            continue;
        }
        size_t first = I.scratchCount;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            ColliderState* c0 = r0->collider ? r0->collider : Resolve(o0, pt.m_index0);
            ColliderState* c1 = r1->collider ? r1->collider : Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->live || !c1->live) continue;
            bool trigger = c0->appliedTrigger || c1->appliedTrigger;
            if (!trigger && (c0->controller || c1->controller)) continue;
            if (pt.getDistance() > (trigger ? 0.f : 0.01f)) continue;
            if (!heard(c0, c1, trigger)) continue;
            bool swap = c0->id > c1->id;
            ColliderState* a = swap ? c1 : c0;
            ColliderState* bb = swap ? c0 : c1;
            Impl::Pair* p = nullptr;
            for (size_t q = first; q < I.scratchCount; ++q)
                if (I.scratch[q].a == a && I.scratch[q].b == bb) p = &I.scratch[q];
            if (!p) p = newPair(a, bb, trigger);
            if (!trigger) addPoint(p, pt, swap);
        }
    }
}

// Sorted by collider ids; the same pair from two manifolds becomes one.
void World::MergeContactPairs() {
    auto& I = *impl_;
    std::sort(I.scratch.begin(), I.scratch.begin() + static_cast<long>(I.scratchCount));
    size_t w = 0;
    for (size_t i = 0; i < I.scratchCount; ++i) {
        if (w > 0 && I.scratch[w - 1].SameKey(I.scratch[i])) {
            auto& dst = I.scratch[w - 1];
            dst.points.insert(dst.points.end(), I.scratch[i].points.begin(), I.scratch[i].points.end());
            dst.impulse += I.scratch[i].impulse;
            continue;
        }
        if (w != i) std::swap(I.scratch[w], I.scratch[i]);
        ++w;
    }
    I.scratchCount = w;
}

// Enter, stay and exit against the last step's pairs; this step's become the current ones.
void World::DiffContactPairs() {
    auto& I = *impl_;
    I.events.clear();
    size_t i = 0, k = 0;
    while (i < I.pairCount || k < I.scratchCount) {
        if (k >= I.scratchCount || (i < I.pairCount && I.pairs[i] < I.scratch[k])) {
            I.events.push_back({Impl::kExit, &I.pairs[i++]});
        } else if (i >= I.pairCount || I.scratch[k] < I.pairs[i]) {
            I.events.push_back({Impl::kEnter, &I.scratch[k++]});
        } else {
            I.events.push_back({Impl::kStay, &I.scratch[k++]});
            ++i;
        }
    }
    std::swap(I.pairs, I.scratch);
    std::swap(I.pairCount, I.scratchCount);
}

// In key order; removals during delivery queue their exits, sent after.
void World::DeliverContactEvents() {
    auto& I = *impl_;
    I.delivering = true;
    for (auto& e : I.events) DeliverPair(I, *e.pair, e.kind);
    I.delivering = false;
    FlushExits(I);
}

void World::DeliverJointBreaks() {
    auto& I = *impl_;
    if (I.breaks.empty()) return;
    auto notices = std::move(I.breaks);
    I.breaks.clear();
    for (auto& n : notices) {
        Joint* joint = n.joint.get();
        if (!joint || joint->IsDestroying()) continue;
        GameObject* g = joint->gameObject();
        const auto& comps = g->components();
        size_t count = comps.size();
        for (size_t c = 0; c < count && c < comps.size(); ++c) {
            Component* comp = comps[c].get();
            if (comp->IsDestroying() || !g->activeInHierarchy()) continue;
            comp->Guarded("OnJointBreak", [&] { comp->OnJointBreak(n.force); });
        }
        Destroy(joint);
    }
}

// ---------------------------------------------------------------- queries

namespace {

bool ObjectPasses(const World& w, const btCollisionObject* obj, const QueryFilter& f) {
    ObjRec* rec = RecOf(obj);
    if (!rec) return false;
    if (obj == f.ignoreObject) return false;
    if (f.ignoreBody && rec->body == f.ignoreBody && rec->kind == ObjKind::Body) return false;
    if (rec->collider) return w.Passes(rec->collider, f);
    return true;  // compound: children are checked one by one
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    const World* w;
    const QueryFilter* f;
    btVector3 from, to;
    std::vector<QueryHit>* all = nullptr;
    QueryHit best;
    RayCallback(const World* world, const QueryFilter* filter, const btVector3& a, const btVector3& b)
        : w(world), f(filter), from(a), to(b) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectPasses(*w, static_cast<btCollisionObject*>(proxy->m_clientObject), *f);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = w->Resolve(r.m_collisionObject, child);
        if (!cs || !w->Passes(cs, *f)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        QueryHit h{cs, from.lerp(to, r.m_hitFraction), n, r.m_hitFraction};
        if (all) {
            all->push_back(h);
            return m_closestHitFraction;
        }
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        best = h;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const World* w;
    const QueryFilter* f;
    btVector3 dir;
    bool skipStart;
    QueryHit best;
    bool found = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectPasses(*w, static_cast<btCollisionObject*>(proxy->m_clientObject), *f);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = w->Resolve(r.m_hitCollisionObject, child);
        if (!cs || !w->Passes(cs, *f)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        if (n.dot(dir) > -1e-4f) {
            if (!(f->keepEdgesAbove && r.m_hitPointLocal.y() > f->edgeY)) return m_closestHitFraction;  // moving away
            n = -dir;  // an edge met side-on: it blocks like a wall
        }
        if (skipStart && r.m_hitFraction <= 1e-6f) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = {cs, r.m_hitPointLocal, n, r.m_hitFraction};
        found = true;
        return r.m_hitFraction;
    }
};

struct ContactCallback : btCollisionWorld::ContactResultCallback {
    const World* w;
    const QueryFilter* f;
    const btCollisionObject* query;
    Collider** out = nullptr;
    int capacity = 0;
    int count = 0;
    bool stopAtFirst = false;
    bool penetration = false;
    btVector3 push{0, 0, 0};
    bool any = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (stopAtFirst && count > 0) return false;
        return ObjectPasses(*w, static_cast<btCollisionObject*>(proxy->m_clientObject), *f);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        bool queryIs0 = w0->getCollisionObject() == query;
        const btCollisionObject* other = queryIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = queryIs0 ? i1 : i0;
        ColliderState* cs = w->Resolve(other, index);
        if (!cs || !w->Passes(cs, *f)) return 0;
        if (penetration) {
            if (cs->appliedTrigger) return 0;
            btVector3 n = queryIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            push += n * (-cp.getDistance());
            any = true;
            return 0;
        }
        Accept(cs);
        return 0;
    }
    // One more collider overlapping the query (one that passes the filter), once.
    void Accept(const ColliderState* cs) {
        Collider* c = cs->collider;
        for (int i = 0; i < count; ++i)
            if (out[i] == c) return;
        if (count < capacity) out[count++] = c;
    }
};

}  // namespace

namespace {

// Box candidates are decided in closed form where the answer is plain (most of a city is
// boxes: ground, buildings, cars); anything else, and every close call, goes to Bullet's own
// test for that one object, exactly as its world queries would.
struct BoxView {
    btTransform pose;
    btTransform toLocal;
    btVector3 half;
};

bool AsBox(const btCollisionObject* obj, BoxView& out) {
    const btCollisionShape* s = obj->getCollisionShape();
    if (!s || s->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    out.pose = obj->getWorldTransform();
    out.toLocal = out.pose.inverse();
    out.half = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
    return true;
}

// Bullet's sweeps stop within this of a surface; anything this close is left to them.
constexpr float kCloseCall = 2e-3f;

// Squared distance from a local point to the box, and the nearest point.
float BoxDistance2(const btVector3& p, const btVector3& h) {
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        float e = std::abs(p[i]) - h[i];
        if (e > 0) d2 += e * e;
    }
    return d2;
}

// Distance from the segment a-b (box-local) to the box, where it matters: beyond `far` or
// below `near` it may stop early with any value on the same side. Convex along the
// segment, so a golden-section search finds its minimum.
float SegmentBoxDistance(const btVector3& a, const btVector3& b, const btVector3& h, float nearBy, float farOff) {
    auto at = [&](float t) { return BoxDistance2(a + (b - a) * t, h); };
    float fa = at(0.f), fb = at(1.f);
    float best = std::min(fa, fb);
    if (best < nearBy * nearBy && nearBy > 0) return std::sqrt(best);
    // The segment's own box, apart from the box by more than `far`: so is the segment.
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    hi.setMax(b);
    float gap2 = 0;
    for (int i = 0; i < 3; ++i) {
        float g = std::max({lo[i] - h[i], -h[i] - hi[i], 0.f});
        gap2 += g * g;
    }
    if (gap2 > farOff * farOff) return std::sqrt(gap2);
    const float g = 0.618034f;
    float lo_t = 0, hi_t = 1;
    float x1 = hi_t - g * (hi_t - lo_t), x2 = lo_t + g * (hi_t - lo_t);
    float f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 32 && (f1 > 0 || f2 > 0); ++i) {
        if (f1 < f2) {
            hi_t = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi_t - g * (hi_t - lo_t);
            f1 = at(x1);
        } else {
            lo_t = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo_t + g * (hi_t - lo_t);
            f2 = at(x2);
        }
    }
    return std::sqrt(std::min({f1, f2, best}));
}

// Distance between a query shape at `pose` and a box for the shapes the queries use
// (spheres and capsules; false for others), exact within the close-call margin.
bool QueryBoxDistance(const btCollisionShape* q, const btTransform& pose, const BoxView& box, float& dist) {
    int type = q->getShapeType();
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        btVector3 c = box.toLocal * pose.getOrigin();
        dist = std::sqrt(BoxDistance2(c, box.half)) - static_cast<const btSphereShape*>(q)->getRadius();
        return true;
    }
    if (type == CAPSULE_SHAPE_PROXYTYPE) {
        auto* cap = static_cast<const btCapsuleShape*>(q);
        btVector3 axis(0, 0, 0);
        axis[cap->getUpAxis()] = cap->getHalfHeight();
        btVector3 a = box.toLocal * (pose * axis), b = box.toLocal * (pose * -axis);
        float r = cap->getRadius();
        dist = SegmentBoxDistance(a, b, box.half, r - 2 * kCloseCall, r + 2 * kCloseCall) - r;
        return true;
    }
    return false;
}

// A ray from outside a box: the entry fraction and the face's normal (world).
bool RayBox(const btVector3& from, const btVector3& to, const BoxView& box, float& fraction, btVector3& normal) {
    btVector3 o = box.toLocal * from, d = box.toLocal * to - o;
    float enter = -1e30f, exit = 1e30f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        const float h = box.half[i];
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > h) return false;
            continue;
        }
        float t1 = (-h - o[i]) / d[i], t2 = (h - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
        }
        exit = std::min(exit, t2);
    }
    if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1.f : 1.f;
    normal = box.pose.getBasis() * n;
    fraction = enter;
    return true;
}

bool Inside(const btVector3& p, const btVector3& h) {
    return std::abs(p.x()) <= h.x() && std::abs(p.y()) <= h.y() && std::abs(p.z()) <= h.z();
}

void SetRayFields(btBroadphaseRayCallback& cb, const btVector3& from, const btVector3& to) {
    btVector3 delta = to - from;
    btVector3 dir = delta.fuzzyZero() ? btVector3(0, 0, 0) : delta.normalized();
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = dir[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : 1.f / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.f;
    }
    cb.m_lambda_max = dir.dot(delta);
}

struct RayWalk : btBroadphaseRayCallback {
    RayCallback* cb;
    btTransform fromT, toT;
    RayWalk(RayCallback* c, const btVector3& from, const btVector3& to) : cb(c) {
        fromT.setIdentity();
        fromT.setOrigin(from);
        toT.setIdentity();
        toT.setOrigin(to);
        SetRayFields(*this, from, to);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb->m_closestHitFraction == 0.f) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb->needsCollision(obj->getBroadphaseHandle())) return true;
        BoxView box;
        if (AsBox(obj, box) && !Inside(box.toLocal * cb->from, box.half)) {
            float t;
            btVector3 n;
            if (RayBox(cb->from, cb->to, box, t, n) && t < cb->m_closestHitFraction) {
                btCollisionWorld::LocalRayResult r(obj, nullptr, n, t);
                cb->addSingleResult(r, true);
            }
            return true;
        }
        btCollisionWorld::rayTestSingle(fromT, toT, obj, obj->getCollisionShape(), obj->getWorldTransform(), *cb);
        return true;
    }
};

struct SweepWalk : btBroadphaseRayCallback {
    SweepCallback* cb;
    const btConvexShape* shape;
    btTransform from, to;
    btVector3 lo, hi;         // the shape's box over the whole move, widened by the close-call margin
    bool straightDown = false;  // an upright y capsule moved straight down
    float bottom = 0, radius = 0, fall = 0;
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb->m_closestHitFraction == 0.f) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb->needsCollision(obj->getBroadphaseHandle())) return true;
        BoxView box;
        if (AsBox(obj, box)) {
            const btMatrix3x3& B = box.pose.getBasis();
            btVector3 ext = box.half.dot3(B[0].absolute(), B[1].absolute(), B[2].absolute());
            btVector3 c = box.pose.getOrigin();
            bool apart = false;
            for (int i = 0; i < 3; ++i) apart = apart || c[i] + ext[i] < lo[i] || c[i] - ext[i] > hi[i];
            if (apart) return true;  // never within reach of the move
            if (straightDown && std::abs(B[1][1] - 1.f) < 1e-6f) {
                // Onto the top face of an upright box, with the foot's whole disc over it.
                btVector3 foot = box.toLocal * from.getOrigin();
                float top = c.y() + box.half.y();
                float gap = bottom - top;
                if (std::abs(foot.x()) + radius <= box.half.x() && std::abs(foot.z()) + radius <= box.half.z() &&
                    gap >= 0) {
                    if (gap > fall) return true;
                    float t = gap <= 1e-3f ? 0.f : gap / fall;
                    if (t < cb->m_closestHitFraction) {
                        btVector3 o = from.getOrigin();
                        btVector3 point(o.x(), top, o.z());
                        btCollisionWorld::LocalConvexResult r(obj, nullptr, B.getColumn(1), point, t);
                        cb->addSingleResult(r, true);
                    }
                    return true;
                }
            }
        }
        btCollisionWorld::objectQuerySingle(shape, from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(),
                                            *cb, 0.f);
        return true;
    }
};

struct OverlapWalk : btBroadphaseAabbCallback {
    btCollisionWorld* world;
    ContactCallback* cb;
    btCollisionObject* query;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (obj == query || !cb->needsCollision(obj->getBroadphaseHandle())) return true;
        BoxView box;
        float dist;
        if (AsBox(obj, box) && QueryBoxDistance(query->getCollisionShape(), query->getWorldTransform(), box, dist)) {
            if (dist > kCloseCall) return true;  // apart
            if (dist < -kCloseCall && !cb->penetration) {
                if (const ColliderState* cs = cb->w->Resolve(obj, -1); cs && cb->w->Passes(cs, *cb->f)) cb->Accept(cs);
                return true;
            }
        }
        world->contactPairTest(query, obj, *cb);
        return true;
    }
};

// The layers a filter can take (those its hits must be on).
uint32_t LayersOf(const QueryFilter& f) { return f.solidOnlyForLayer ? Layers::CollisionMask(f.layer) : f.layerMask; }

// Bullet's contact test, with box candidates decided in closed form.
void OverlapQuery(btDiscreteDynamicsWorld* world, QueryBroadphase& trees, btCollisionObject* q, ContactCallback& cb) {
    btVector3 lo, hi;
    q->getCollisionShape()->getAabb(q->getWorldTransform(), lo, hi);
    OverlapWalk walk;
    walk.world = world;
    walk.cb = &cb;
    walk.query = q;
    trees.AabbTest(LayersOf(*cb.f), lo, hi, walk);
}

}  // namespace

bool World::RayClosest(const btVector3& from, const btVector3& to, const QueryFilter& f, QueryHit& out) {
    dynamics();
    RayCallback cb(this, &f, from, to);
    RayWalk walk(&cb, from, to);
    impl_->broadphase->RayTest(LayersOf(f), from, to, walk, btVector3(0, 0, 0), btVector3(0, 0, 0));
    if (!cb.hasHit()) return false;
    out = cb.best;
    return true;
}

void World::RayAll(const btVector3& from, const btVector3& to, const QueryFilter& f, std::vector<QueryHit>& out) {
    dynamics();
    RayCallback cb(this, &f, from, to);
    cb.all = &out;
    RayWalk walk(&cb, from, to);
    impl_->broadphase->RayTest(LayersOf(f), from, to, walk, btVector3(0, 0, 0), btVector3(0, 0, 0));
    std::sort(out.begin(), out.end(), [](const QueryHit& a, const QueryHit& b) { return a.fraction < b.fraction; });
}

bool World::SweepClosest(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                         const QueryFilter& f, QueryHit& out, const btVector3& moveDir, bool skipStartOverlaps) {
    dynamics();
    SweepCallback cb;
    cb.w = this;
    cb.f = &f;
    cb.dir = moveDir;
    cb.skipStart = skipStartOverlaps;
    SweepWalk walk;
    walk.cb = &cb;
    walk.shape = shape;
    walk.from = from;
    walk.to = to;
    SetRayFields(walk, from.getOrigin(), to.getOrigin());
    // The box the broadphase walks with, as Bullet's own sweep makes it (rotation included).
    btVector3 castMin, castMax;
    {
        btVector3 linVel, angVel;
        btTransformUtil::calculateVelocity(from, to, 1.f, linVel, angVel);
        btTransform R;
        R.setIdentity();
        R.setRotation(from.getRotation());
        shape->calculateTemporalAabb(R, btVector3(0, 0, 0), angVel, 1.f, castMin, castMax);
    }
    // Closed-form answers only for a move without a turn.
    const bool turns = !(from.getBasis() == to.getBasis());
    btVector3 aMin, aMax, bMin, bMax;
    shape->getAabb(from, aMin, aMax);
    shape->getAabb(to, bMin, bMax);
    walk.lo = aMin;
    walk.lo.setMin(bMin);
    walk.hi = aMax;
    walk.hi.setMax(bMax);
    if (turns) {
        walk.lo.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        walk.hi.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    }
    walk.lo -= btVector3(kCloseCall, kCloseCall, kCloseCall);
    walk.hi += btVector3(kCloseCall, kCloseCall, kCloseCall);
    btVector3 move = to.getOrigin() - from.getOrigin();
    if (!turns && shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && move.y() < 0 && std::abs(move.x()) < 1e-9f &&
        std::abs(move.z()) < 1e-9f && std::abs(from.getBasis()[1][1] - 1.f) < 1e-7f) {
        auto* cap = static_cast<const btCapsuleShape*>(shape);
        if (cap->getUpAxis() == 1) {
            walk.straightDown = true;
            walk.radius = cap->getRadius();
            walk.bottom = from.getOrigin().y() - cap->getHalfHeight() - cap->getRadius();
            walk.fall = -move.y();
        }
    }
    impl_->broadphase->RayTest(LayersOf(f), from.getOrigin(), to.getOrigin(), walk, castMin, castMax);
    if (!cb.found) return false;
    out = cb.best;
    return true;
}

int World::Overlap(btCollisionShape* shape, const btTransform& pose, const QueryFilter& f, Collider** out,
                   int capacity, bool stopAtFirst) {
    btDiscreteDynamicsWorld* world = dynamics();
    btCollisionObject* q = impl_->queryObject.get();
    q->setCollisionShape(shape);
    q->setWorldTransform(pose);
    ContactCallback cb;
    cb.w = this;
    cb.f = &f;
    cb.query = q;
    cb.out = out;
    cb.capacity = capacity;
    cb.stopAtFirst = stopAtFirst;
    OverlapQuery(world, *impl_->broadphase, q, cb);
    return cb.count;
}

btVector3 World::Penetration(btCollisionShape* shape, const btTransform& pose, const QueryFilter& f, bool& any) {
    btDiscreteDynamicsWorld* world = dynamics();
    btCollisionObject* q = impl_->queryObject.get();
    q->setCollisionShape(shape);
    q->setWorldTransform(pose);
    ContactCallback cb;
    cb.w = this;
    cb.f = &f;
    cb.query = q;
    cb.penetration = true;
    OverlapQuery(world, *impl_->broadphase, q, cb);
    any = cb.any;
    return cb.push;
}

}  // namespace engine::physics_internal
