/*
 * Owns the Bullet world and mirrors the game's colliders, bodies and joints in it. The first call
 * to dynamics() builds that world, and each component then points to its own state struct through
 * state_. Attach gives a collider a Bullet object of its own or adds it to the nearest body above
 * it, whose shape, centre of mass and pose RebuildBody then remakes. Adding or removing a body
 * detaches the colliders concerned and attaches them again, so their owners are found afresh.
 * AddJoint merely queues a joint; CreateConstraint builds it once its bodies exist.
 */
#include "engine/physics/internal/World.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/CharacterJoint.hpp"
#include "engine/physics/FixedJoint.hpp"
#include "engine/physics/HingeJoint.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/internal/BulletMemory.hpp"
#include "engine/physics/internal/WorldInternal.hpp"
#include "engine/physics/internal/WorldQueryTrees.hpp"

#include <algorithm>
#include <cmath>

namespace engine::physics_internal {

// Zero-margin box whose half extents change per query.
class QueryBoxShape : public btBoxShape {
public:
    QueryBoxShape() : btBoxShape(btVector3(1, 1, 1)) { setMargin(0.f); }
    // Bullet stores a box's half extents less its margin, so writing them straight in is right
    // only while the margin is 0.
    void Set(const btVector3& he) { m_implicitShapeDimensions = he; }
};

// Capsule along y whose size changes per query.
class QueryCapsuleShape : public btCapsuleShape {
public:
    QueryCapsuleShape() : btCapsuleShape(0.5f, 1.f) {}
    void Set(float radius, float halfHeight) {
        // halfHeight is half the segment between the cap centres. Bullet treats the capsule as
        // that segment thickened by its margin, so the margin has to follow the radius.
        m_implicitShapeDimensions.setValue(radius, halfHeight, radius);
        m_collisionMargin = radius;
    }
};

namespace {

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
        // A mesh counts as 1 whatever its size: beside a box of volume 8 it gets a ninth of the
        // weight in RebuildBody's centre of mass.
        default: return 1.f;
    }
}

// No point of the shape lies farther than this from its pose on any axis, whatever its rotation.
// Sums rather than the largest of several: a NaN anywhere makes the reach NaN.
float ShapeReach(const ColliderShape& s, const Vector3& scale) {
    const float most = scale.x + scale.y + scale.z;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // The sum is never less than the distance to a corner: halves of 1, 2 and 2 give 5,
            // while the corner is 3 away.
            Vector3 he = glm::abs(s.size) * scale * 0.5f;
            return he.x + he.y + he.z;
        }
        case ColliderShape::Kind::Sphere: return std::abs(s.radius) * most;
        case ColliderShape::Kind::Capsule: return (std::abs(s.radius) + std::abs(s.height) * 0.5f) * most;
        case ColliderShape::Kind::Mesh: {
            float r = 0;
            if (s.vertices)
                for (const Vector3& v : *s.vertices) {
                    const Vector3 a = glm::abs(v) * scale;
                    const float d = a.x + a.y + a.z;
                    // std::max(r, d) would keep r when d is NaN and lose it, so it is returned at
                    // once.
                    if (std::isnan(d)) return d;
                    r = std::max(r, d);
                }
            return r;
        }
        case ColliderShape::Kind::None: break;
    }
    return 0.f;
}

// Once per collider or body, naming its object.
void WarnBeyondBound(const GameObject* go, uint64_t id, const char* what, const char* outcome) {
    Log::WarningOnce("physics-bound:" + std::to_string(id),
                     "[" + go->name + "] Physics: " + what + " lies beyond the world bound of " +
                         std::to_string(static_cast<int>(kWorldBound)) + " m or is not a number; " + outcome);
}

}  // namespace

void ColliderPose(const Collider* c, Vector3& position, Quaternion& rotation, Vector3& scale) {
    Transform* t = c->transform();
    Vector3 s = t->lossyScale();
    // A mirrored object has a negative scale, but shapes need plain sizes. The position still
    // follows the mirroring, since it comes from TransformPoint.
    scale = glm::abs(s);
    rotation = t->rotation();
    position = t->TransformPoint(c->center);
    // A character controller's capsule always stands upright.
    if (GameObject::Matches<CharacterController>(c)) rotation = Quaternion(1, 0, 0, 0);
}

// ---------------------------------------------------------------- the world

// Bullet's world, with its two per-step walks of every object (the boxes of the awake, the last
// poses of kinematic bodies) kept to the objects that can be awake: statics sleep but for those
// woken for the next step. The same objects are met in the same order, without reading each
// static every step.
class StepWorld final : public btDiscreteDynamicsWorld {
public:
    // The woken list is held by reference and read on each box update, so it has to outlive this
    // world; ~Impl frees the world before its own members go.
    StepWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
              const std::vector<ColliderState*>& wokenStatics)
        : btDiscreteDynamicsWorld(d, b, s, c), woken_(wokenStatics) {}

    // Adding or removing changes the set of objects and may change their indices, so each of these
    // overrides marks the cached list for rebuilding. Missing one would leave a freed object in
    // it.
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
            // Entries may be null, and an object that has left the world has a negative index;
            // both are passed over.
            for (ColliderState* cs : woken_)
                if (cs && cs->object && cs->object->getWorldArrayIndex() >= 0) merged_.push_back(cs->object.get());
            // Box updates create broadphase pairs, and their order can affect the solver's
            // results, so the appended statics are sorted in among the movers.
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
            // Gives null for plain collision objects, such as controllers and triggers, which have
            // no velocity to work out.
            btRigidBody* body = btRigidBody::upcast(o);
            if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(dt);
        }
    }

private:
    // Everything but the statics, in the world's order (which only adding and removing change).
    const std::vector<btCollisionObject*>& Movers() {
        // Rebuilt at the next use after a change, so a run of adds and removes costs one walk.
        if (!stale_) return movers_;
        stale_ = false;
        movers_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            const ObjRec* r = RecOf(o);
            // An object without a record is kept, as nothing shows it to be static.
            if (!r || (r->kind != ObjKind::StaticCollider && r->kind != ObjKind::StaticTrigger)) movers_.push_back(o);
        }
        return movers_;
    }

    const std::vector<ColliderState*>& woken_;
    std::vector<btCollisionObject*> movers_, merged_;
    bool stale_ = true;
};

World::Impl::~Impl() {
    // Constraints refer to bodies, so joints go first. Clearing each component's state_ makes its
    // later removal call return early instead of reaching freed memory.
    for (JointState* j : joints) {
        if (j->constraint) world->removeConstraint(j->constraint.get());
        if (j->joint) j->joint->state_ = nullptr;
        delete j;
    }
    for (ColliderState* c : colliders) {
        if (!c) continue;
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
    // The world uses the four objects below, so it goes before them, in the reverse of the order
    // dynamics() builds them.
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

World& World::Get() {
    static World world;
    // A static initialiser runs once, so the world is registered with the runtime once however
    // often Get is called.
    static bool registered = (Runtime::Get().AddSystem(&world), true);
    (void)registered;
    return world;
}

World::World() = default;

btDiscreteDynamicsWorld* World::dynamics() {
    if (impl_) return impl_->world.get();
    // Set before the Bullet objects below are made, so that their blocks come from it too.
    UseBulletAllocator();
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
    // Pairs are judged by this callback instead of Bullet's group and mask test, which is why
    // objects are added with open groups.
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

// When the runtime is torn down every object is going: no body need hand its colliders back to
// the world as statics, no sleeping neighbour need waking and no exit can be delivered (every
// receiver is being destroyed), so the first removal frees the world whole, every collider, body
// and joint state with it. A body keeps its last speeds, as a body removed one by one does.
bool World::DropForTeardown() {
    if (!impl_ || !Runtime::Get().tearingDown()) return false;
    // Speeds are saved first because the reset frees the bodies. Kinematic ones are passed over,
    // as velocity_ already holds what their caller set.
    for (BodyState* b : impl_->bodies) {
        if (!b->rb || b->kinematic) continue;
        b->rb->velocity_ = FromBt(b->body->getLinearVelocity());
        b->rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    }
    impl_.reset();
    // The caller's own state went with the rest, so true tells it to stop there.
    return true;
}

void World::OnReset() {
    // The next dynamics() call builds a new world from the defaults set below.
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
    // Kept even when there is no world yet; dynamics() applies it on building one.
    gravity_ = g;
    if (impl_) impl_->world->setGravity(ToBt(g));
}

btSphereShape* World::querySphere() {
    dynamics();
    return impl_->querySphere.get();
}
// Returns one shared shape, so the result holds its size until the next call. QueryCapsule works
// the same way.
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

// ---------------------------------------------------------------- shapes

namespace {

std::unique_ptr<btCollisionShape> BuildShape(ColliderState* cs, const ColliderShape& s, const Vector3& scale,
                                             bool onBody) {
    using K = ColliderShape::Kind;
    // Flat or zero sizes are raised to this, since Bullet does not cope well with shapes that have
    // no thickness.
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
            // The other two axes: for axis 1 they are 2 and 0. The larger scale wins, as a
            // capsule's cross-section has to stay round.
            float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            float r = std::max(std::abs(s.radius) * across, kMin);
            // Bullet wants the length between the cap centres: height 2 with radius 0.5 at scale 1
            // gives 1. When the caps alone are taller than the height, 0 leaves a sphere.
            float cyl = std::max(std::abs(s.height) * along - 2 * r, 0.f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
        case K::Mesh: {
            if (!s.vertices || !s.triangles || s.vertices->empty() || s.triangles->size() < 3) return nullptr;
            // Bullet's triangle mesh is for things that do not move, so a mesh on a body becomes
            // its convex hull and loses its hollows.
            if (onBody || s.convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                // false puts off the bounds, which are then worked out once for the whole hull
                // instead of after each point.
                for (const Vector3& v : *s.vertices) hull->addPoint(ToBt(v * scale), false);
                hull->recalcLocalAabb();
                return hull;
            }
            // Bullet reads these arrays in place rather than copying them, so they live in the
            // collider's state and must not change while the shape is in use.
            cs->meshVertices.clear();
            for (const Vector3& v : *s.vertices) cs->meshVertices.push_back(ToBt(v * scale));
            // A leftover one or two indices are cut off: 7 indices keep 6, which is two triangles.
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

}  // namespace

// ---------------------------------------------------------------- colliders

BodyState* FindOwner(Collider* c) {
    // Starts at the collider's own object and takes the first body found going up. A Rigidbody
    // without a state, such as a disabled one, is passed over, which lets RemoveBody hand
    // colliders to a body further up.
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
void AddOwnObject(btDiscreteDynamicsWorld* world, ColliderState* cs, ObjKind kind) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(cs->shape.get());
    Vector3 p, s;
    Quaternion q;
    ColliderPose(cs->collider, p, q, s);
    obj->setWorldTransform(ToBt(p, q));
    // Starts equal to the real pose, so Bullet sees no movement from elsewhere.
    obj->setInterpolationWorldTransform(obj->getWorldTransform());
    int flags = 0;
    // Statics stay put. Body triggers and controllers are moved by code and not by the solver,
    // which is what Bullet calls kinematic.
    if (kind == ObjKind::StaticCollider || kind == ObjKind::StaticTrigger) flags |= btCollisionObject::CF_STATIC_OBJECT;
    else flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Overlaps are still found, but the solver does not push on them.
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
    // Points into cs itself, so cs has to stay alive for as long as Bullet holds the object.
    obj->setUserPointer(&cs->rec);
    cs->object = std::move(obj);
    world->addCollisionObject(cs->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}
}  // namespace

// Expects a collider that is not attached at the moment, since it adds to the owner's lists
// without looking for an earlier entry.
void Attach(World& w, ColliderState* cs, std::vector<std::unique_ptr<btCompoundShape>>& retired) {
    btDiscreteDynamicsWorld* world = w.dynamics();
    Collider* c = cs->collider;
    ColliderShape s = c->Shape();
    Vector3 p, scale;
    Quaternion q;
    ColliderPose(c, p, q, scale);
    // What is applied is recorded before the early return below, so a collider kept out has its
    // values noted as well.
    cs->applied = s;
    cs->appliedScale = scale;
    cs->appliedTrigger = c->isTrigger;
    cs->poseVersion = c->transform()->WorldPoseVersion();
    cs->inWorld = true;
    cs->listenKey = ~uint64_t(0);  // its body, and so who listens, may have changed
    c->transform()->WatchMoves();
    // A controller keeps an object of its own even when it sits under a Rigidbody.
    BodyState* owner = cs->controller ? nullptr : FindOwner(c);
    // What Bullet cannot hold stays out, as an invalid shape does, until it is back within.
    cs->reach = ShapeReach(s, scale);
    const bool fits = WithinBound(p, cs->reach);
    if (!fits) WarnBeyondBound(cs->go, cs->id, "its collider (position, scale or size)",
                               "it stays out of the world until it is back within");
    cs->shape = fits ? BuildShape(cs, s, scale, owner && !c->isTrigger) : nullptr;
    SnapFields(w.WatchOf(cs), cs);
    // inWorld is already true here, so it does not promise a Bullet object; cs->object has to be
    // tested for that.
    if (!cs->shape) return;  // nothing to collide with until the shape is valid
    if (cs->controller) {
        AddOwnObject(world, cs, ObjKind::Controller);
    } else if (owner && !c->isTrigger) {
        cs->body = owner;
        // A solid collider gets no Bullet object of its own: its shape becomes part of the body's,
        // which is why the body is rebuilt at once.
        owner->shapes.push_back(cs);
        RebuildBody(w, owner, retired);
    } else if (owner) {
        cs->body = owner;
        owner->triggers.push_back(cs);
        AddOwnObject(world, cs, ObjKind::BodyTrigger);
    } else {
        AddOwnObject(world, cs, c->isTrigger ? ObjKind::StaticTrigger : ObjKind::StaticCollider);
        // Bullet skips pairs in which both sides sleep, so a new static has to be awake for a step
        // to meet bodies already at rest there.
        w.WakeStatic(cs);
    }
}

void World::WakeStatic(ColliderState* cs) {
    if (!cs->object || (cs->rec.kind != ObjKind::StaticCollider && cs->rec.kind != ObjKind::StaticTrigger)) return;
    cs->object->setActivationState(ACTIVE_TAG);
    // The flag keeps a static woken twice before the next step from being listed twice.
    if (cs->woken) return;
    cs->woken = true;
    cs->wokenIndex = static_cast<uint32_t>(impl_->wokenStatics.size());
    impl_->wokenStatics.push_back(cs);
}

void World::UpdateControllerPose(ColliderState* cs) {
    if (!cs || !cs->object) return;
    Vector3 p, s;
    Quaternion q;
    ColliderPose(cs->collider, p, q, s);
    // Beyond the bound: left for the next sync, which takes it out of the world.
    if (!WithinBound(p, cs->reach)) return;
    cs->object->setWorldTransform(ToBt(p, q));
    // Noted so that this move is not taken for a new one later.
    cs->poseVersion = cs->transform->WorldPoseVersion();
    // Done at once, or the broadphase would keep finding the controller at its old place until the
    // next box update.
    impl_->world->updateSingleAabb(cs->object.get());
}

// ---------------------------------------------------------------- bodies

namespace {
// A body's origin in Bullet for `want`: beyond the bound it stays where Bullet has it.
btVector3 BodyOrigin(const BodyState* b, const Vector3& want) {
    // A reach of 0 tests the origin alone, not the extent of the body's shapes.
    if (WithinBound(want, 0.f)) return ToBt(want);
    WarnBeyondBound(b->go, b->id, "the place of its body", "the body stays at its last pose");
    return b->body->getWorldTransform().getOrigin();
}
}  // namespace

// `kept` and `keptAngular`: the body's velocities held for it while it is kinematic.
void ApplyBodyFlags(World& w, BodyState* b, Vector3& kept, Vector3& keptAngular) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    btDiscreteDynamicsWorld* world = w.dynamics();
    bool inWorld = body->isInWorld();
    // Bullet sorts a body into moving or not when it is added, so it has to leave before its flags
    // change and be added again after.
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
        // Kept awake so that its moves are followed and go on affecting what it touches.
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // From here on the kept velocities are only what a caller sets while it is held.
        if (!wasKinematic) kept = keptAngular = Vector3(0, 0, 0);
    } else {
        // The plain setter is ignored on a body at DISABLE_DEACTIVATION, which is where a
        // kinematic one was left, so the state is forced.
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
    // Groups are passed openly because the short form files a kinematic body with the statics, and
    // those two would not meet.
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
    // Takes world positions into the body's unscaled frame, in which com and the child shapes are
    // kept.
    Quaternion invR = glm::inverse(R);
    // Centre of mass: from the colliders unless the game set it.
    Vector3 com{0, 0, 0};
    if (rb->automaticCenterOfMass) {
        float total = 0;
        for (ColliderState* cs : b->shapes) {
            Vector3 p, s;
            Quaternion q;
            ColliderPose(cs->collider, p, q, s);
            // The floor keeps the total above 0 even when the colliders have no volume.
            float v = std::max(ShapeVolume(cs->applied, cs->appliedScale), 1e-6f);
            // Each collider counts at its centre, weighted by volume: a box of 8 at the origin and
            // a mesh of 1 at x = 0.9 put the centre at x = 0.1.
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
        // Measured from the centre of mass, which is the body's origin in Bullet. This has to
        // follow the com calculation above.
        cs->localInBody = btTransform(ToBt(invR * q), ToBt(invR * (p - P) - com));
        cs->poseVersion = cs->collider->transform()->WorldPoseVersion();
    }
    if (b->shapes.size() == 1) {
        const btTransform& l = b->shapes[0]->localInBody;
        // A lone shape on the centre and unrotated needs no compound. The first limit is a squared
        // length, so it means 1e-5 m; w is taken without its sign because q and -q are the same
        // rotation.
        direct = l.getOrigin().length2() < 1e-10f && std::abs(std::abs(l.getRotation().w()) - 1.f) < 1e-6f;
    }
    if (b->shapes.empty()) {
        newShape = b->empty.get();
    } else if (direct) {
        newShape = b->shapes[0]->shape.get();
    } else {
        // The compound only points at its children; their shapes still belong to the collider
        // states.
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->shapes.size()));
        for (ColliderState* cs : b->shapes) compound->addChildShape(cs->localInBody, cs->shape.get());
        newShape = compound.get();
    }
    // The record can name one collider only while the body uses that collider's own shape; in a
    // compound it stays null.
    b->rec.collider = direct ? b->shapes[0] : nullptr;
    b->rec.go = direct ? b->shapes[0]->go : b->go;
    btDiscreteDynamicsWorld* world = w.dynamics();
    // Cached contacts were set up for the old shape, so they are cleared before it is replaced.
    if (body->getBroadphaseHandle())
        world->getPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(), world->getDispatcher());
    body->setCollisionShape(newShape);
    // Handed to the caller's list instead of being freed here, so the old compound outlives this
    // call.
    if (b->compound) retired.push_back(std::move(b->compound));
    b->compound = std::move(compound);
    if (!b->shapes.empty()) {
        // Bullet has one friction and one restitution per body, so the first collider's values
        // speak for them all.
        body->setFriction(b->shapes[0]->collider->friction);
        body->setRestitution(b->shapes[0]->collider->bounciness);
    }
    // Body origin sits on the centre of mass.
    btTransform pose(ToBt(R), BodyOrigin(b, P + R * com));
    body->setWorldTransform(pose);
    // Set along with the real pose, so a shifted centre of mass does not show up as movement.
    body->setInterpolationWorldTransform(pose);
    // Inertia depends on the shape, so the mass properties are marked out of date.
    b->mass = -1;
    b->shapeDirty = false;
    if (body->isInWorld()) world->updateSingleAabb(body);
}

void ApplyMass(BodyState* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    // Zero mass means immovable to Bullet. A kinematic body wants that, while a simulated one is
    // kept just above it even if the game sets 0.
    float m = b->kinematic ? 0.f : std::max(rb->mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = body->getCollisionShape();
    // An empty shape has no inertia to offer, so a body without colliders takes a tenth of its
    // mass on each axis and can still be turned: a mass of 2 gives 0.2.
    if (m > 0 && shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(m, inertia);
    else if (m > 0) inertia.setValue(m * 0.1f, m * 0.1f, m * 0.1f);
    body->setMassProps(m, inertia);
    // setMassProps changes the local values only, so the world tensor that torques go through is
    // refreshed here.
    body->updateInertiaTensor();
    // Stores the field as the game set it, not the floored m, so the two compare equal until the
    // game changes it.
    b->mass = rb->mass;
}

namespace {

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
    // No motion state is given, so poses are read from and written to the body directly.
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(rb->mass, 1e-7f), nullptr, b->empty.get());
    b->body = std::make_unique<btRigidBody>(ci);
    b->rec.kind = ObjKind::Body;
    b->rec.body = b;
    b->rec.go = b->go;
    b->body->setUserPointer(&b->rec);
    Transform* t = rb->transform();
    b->body->setWorldTransform(btTransform(ToBt(t->rotation()), BodyOrigin(b, t->position())));
    // Has to come before the colliders are attached again below, as FindOwner reaches a body
    // through its state_.
    rb->state_ = b;
    rb->transform()->WatchMoves();
    // Parents first, so writing a parent back never drags a child body.
    int depth = DepthOf(rb->transform());
    // Goes in before the first deeper body: with depths 0, 1, 1, 2 a new body of depth 1 lands
    // just before the 2.
    auto it = std::find_if(I.bodies.begin(), I.bodies.end(),
                           [&](BodyState* o) { return DepthOf(o->rb->transform()) > depth; });
    I.bodies.insert(it, b);
    ApplyBodyFlags(*this, b, rb->velocity_, rb->angularVelocity_);
    // Colliders below join this body (static ones, or ones on a body further up).
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>()) {
        ColliderState* cs = c->state_;
        if (!cs || cs->controller) continue;
        // Owners are looked up anew, so a collider with a nearer body of its own goes back to that
        // one, not to this.
        Detach(*this, I, cs, true);
        Attach(*this, cs, I.retiredCompounds);
    }
    // Attach rebuilds the body for each solid collider; this call also covers a body that has
    // none.
    RebuildBody(*this, b, I.retiredCompounds);
    // ApplyBodyFlags gives speeds back only to a body that was kinematic before, so a fresh one
    // gets its stored speeds here.
    if (!b->kinematic) {
        b->body->setLinearVelocity(ToBt(rb->velocity_));
        b->body->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    b->poseVersion = rb->transform()->WorldPoseVersion();
    (void)world;
    FlushExits(I);
}

void World::RemoveBody(Rigidbody* rb) {
    // The teardown test stands last because it frees the whole world when it succeeds, this body's
    // state included.
    if (!rb || !rb->state_ || !impl_ || DropForTeardown()) return;
    auto& I = *impl_;
    BodyState* b = rb->state_;
    // A held body keeps what a caller set, not the speed of its last move.
    if (!b->kinematic) {
        rb->velocity_ = FromBt(b->body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    }
    // A constraint points at the Bullet body, so it has to go before the body does. The JointState
    // stays listed without one.
    for (JointState* j : I.joints) {
        if (j->a != b && j->b != b) continue;
        if (j->constraint) I.world->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
    }
    // A copy, because the colliders are needed again once they have left this body's lists.
    std::vector<ColliderState*> moved = b->shapes;
    moved.insert(moved.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderState* cs : moved) Detach(*this, I, cs, false);
    I.world->removeRigidBody(b->body.get());
    b->live = false;
    // Cleared before the colliders are attached again, or FindOwner would hand them straight back
    // to this body.
    rb->state_ = nullptr;
    std::erase(I.bodies, b);
    b->rb = nullptr;
    for (ColliderState* cs : moved) Attach(*this, cs, I.retiredCompounds);
    // Kept for later deletion, with live already false, so pointers to it do not dangle yet.
    I.deadBodies.push_back(b);
    FlushExits(I);
}

void World::TeleportBody(BodyState* b) {
    Transform* t = b->transform;
    Quaternion R = t->rotation();
    btTransform pose(ToBt(R), BodyOrigin(b, t->position() + R * b->com));
    b->body->setWorldTransform(pose);
    // Moving this pose too makes the jump count as no motion. A kinematic body keeps its old one,
    // from which Bullet works out its speed.
    if (!b->kinematic) b->body->setInterpolationWorldTransform(pose);
    b->body->activate(true);
    impl_->world->updateSingleAabb(b->body.get());
    // The new pose came from the Transform, so its version is noted as already applied.
    b->poseVersion = t->WorldPoseVersion();
}

// ---------------------------------------------------------------- joints

void CreateConstraint(World& w, JointState* j) {
    Joint* joint = j->joint;
    // Each early return leaves the constraint null and the joint's state untouched, so the call
    // can be repeated later.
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
    // Written in the other body's local space, or in world space when the joint is tied to the
    // world, and read back the same way below.
    if (joint->autoConfigureConnectedAnchor)
        joint->connectedAnchor = rbB ? rbB->transform()->InverseTransformPoint(anchorWorld) : anchorWorld;
    Vector3 connectedWorld = rbB ? rbB->transform()->TransformPoint(joint->connectedAnchor) : joint->connectedAnchor;
    btTransform worldA = a->body->getWorldTransform();
    btTransform worldB = b ? b->body->getWorldTransform() : btTransform::getIdentity();
    // Joint frame in world: x along the axis (cone twist) or z along it (hinge).
    Vector3 swing = Vec3::up;
    if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) swing = SafeNormalize(t->TransformDirection(cj->swingAxis));
    Vector3 x = axisWorld;
    // Removes the part of swing along x, leaving y at a right angle to it: x (1, 0, 0) with swing
    // (0.6, 0.8, 0) gives (0, 1, 0).
    Vector3 y = SafeNormalize(swing - x * glm::dot(swing, x));
    // A swing along the axis leaves nothing to work with. Crossing with up gives a perpendicular
    // unless the axis is itself close to up, and then right is used.
    if (y == Vec3::zero) y = SafeNormalize(glm::cross(x, std::abs(x.y) < 0.9f ? Vec3::up : Vec3::right));
    Vector3 z = glm::cross(x, y);
    // The constructor takes rows, so the axes end up as columns. The second matrix holds y, z, x:
    // a cyclic shift stays right-handed and puts the axis on z, about which Bullet's hinge turns.
    btMatrix3x3 basisXTwist(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btMatrix3x3 basisZAxis(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    auto frames = [&](const btMatrix3x3& basis, btTransform& fa, btTransform& fb) {
        btTransform frameWorldA(basis, ToBt(anchorWorld));
        btTransform frameWorldB(basis, ToBt(connectedWorld));
        // Both frames share one world basis, so the pose the bodies have now becomes the joint's
        // zero angle. They are relative to Bullet's body origins, the centres of mass.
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
            // Sorted, so limits given in the wrong order still form a valid range.
            float lo = std::min(hinge->limits.min, hinge->limits.max) * Mathf::Deg2Rad;
            float hi = std::max(hinge->limits.min, hinge->limits.max) * Mathf::Deg2Rad;
            h->setLimit(lo, hi, 0.9f, 0.3f, 1.f - 0.5f * Mathf::Clamp01(hinge->limits.bounciness));
        }
        // Bullet caps its motor by impulse per step, not force: 100 over a step of 0.02 s allows
        // 2. The step length is read here, once.
        if (hinge->useMotor)
            h->enableAngularMotor(true, hinge->motor.targetVelocity * Mathf::Deg2Rad,
                                  hinge->motor.force * Time::fixedDeltaTime());
        c = std::move(h);
    } else if (auto* cj = dynamic_cast<CharacterJoint*>(joint)) {
        float low = cj->lowTwistLimit.limit, high = cj->highTwistLimit.limit;
        // Bullet's twist limit is the same both ways. For limits of -20 and 70 the frame turns by
        // the middle, 25, and the span below becomes 45 to either side.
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
        // A joint that is neither a hinge nor a character joint holds the two bodies rigidly
        // together.
        btTransform fa, fb;
        frames(basisXTwist, fa, fb);
        c = std::make_unique<btFixedConstraint>(bodyA, bodyB, fa, fb);
    }
    // Bullet writes the joint's forces into j during each step, so j has to outlive the
    // constraint.
    c->setJointFeedback(&j->feedback);
    c->enableFeedback(true);
    j->anchorInA = worldA.inverse() * ToBt(anchorWorld);
    // The second argument turns collisions between the linked bodies off, hence the negation.
    w.dynamics()->addConstraint(c.get(), !joint->enableCollision);
    // Sleeping bodies would not respond to the new constraint until something else woke them.
    bodyA.activate(true);
    if (b) b->body->activate(true);
    // RemoveBody finds a body's joints through these two.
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
    if (!j || !j->state_ || !impl_ || DropForTeardown()) return;
    JointState* js = j->state_;
    // Bullet holds a bare pointer to the constraint, so it is taken out before the delete below
    // frees it.
    if (js->constraint) impl_->world->removeConstraint(js->constraint.get());
    std::erase(impl_->joints, js);
    j->state_ = nullptr;
    delete js;
}

}  // namespace engine::physics_internal
