/*
 * Answers ray, sweep, overlap and penetration queries against the collision world. A World method
 * fills a callback with the filter, wraps it in a walk and hands that to the broadphase trees. The
 * walk drops candidates that fail ObjectPasses, settles plain box cases in closed form and gives
 * the rest to Bullet's single-object tests. Most hits then go through addSingleResult, which finds
 * the collider with Resolve and filters it with Passes. Overlap and Penetration borrow the same
 * queryObject, so they must not run at the same time.
 */
#include "engine/Layers.hpp"
#include "engine/physics/internal/WorldInternal.hpp"
#include "engine/physics/internal/WorldQueryTrees.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::physics_internal {

// ---------------------------------------------------------------- queries

namespace {

// The coarse test, run per object before its shape is looked at. A body's compound passes as a
// whole, and addSingleResult later filters the shape that was hit; Passes repeats the ignoreBody
// test there.
bool ObjectPasses(const World& w, const btCollisionObject* obj, const QueryFilter& f) {
    ObjRec* rec = RecOf(obj);
    if (!rec) return false;
    if (obj == f.ignoreObject) return false;
    if (f.ignoreBody && rec->body == f.ignoreBody && rec->kind == ObjKind::Body) return false;
    if (rec->collider) return w.Passes(rec->collider, f);
    return true;  // compound: children are checked one by one
}

// Keeps the nearest hit, or appends hits to `all` when that is set. In that mode
// m_closestHitFraction stays at 1, so a near hit does not cut off farther ones.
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
        // Bullet gives the child of a compound in m_triangleIndex. Without shape info -1 is
        // passed, which Resolve can still settle for an object with its own collider or a body
        // with one shape.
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
        // hasHit() reads m_collisionObject, so RayClosest depends on this line.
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
        // A surface that does not face the move is no obstacle: moving along (1, 0, 0) over a
        // floor with normal (0, 1, 0) gives 0, and the hit is dropped. With keepEdgesAbove, such a
        // hit above edgeY is kept and gets -dir as its normal.
        if (n.dot(dir) > -1e-4f) {
            if (!(f->keepEdgesAbove && r.m_hitPointLocal.y() > f->edgeY)) return m_closestHitFraction;  // moving away
            n = -dir;  // an edge met side-on: it blocks like a wall
        }
        // A shape that starts in contact reports a fraction near 0; skipStart lets the sweep look
        // past what it already touches.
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
            // m_normalWorldOnB points from B to A, so it is turned round when the query is B, to
            // push the query out. Depths add up over the contact points: two points 0.02 deep with
            // an upward normal give 0.04.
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
        // A collider can report several contact points but takes one slot. Once `capacity` is
        // reached, further colliders are dropped without notice.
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

// Only an object whose own shape is a box qualifies; a compound holding a single box does not, and
// goes to Bullet's test. `out` is filled only on true.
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
        // An axis on which the point lies within the box adds nothing, so an inside point gives 0
        // and not a depth. For p = (3, 0, 5) and h = (1, 1, 1) the sum is 4 + 16 = 20.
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
    // The limit is compared as a square, so its sign is tested apart: a capsule of radius 0.001
    // gives nearBy = -0.003, whose square would otherwise pass as a limit.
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
    // With this ratio one of the two inner points is reused at each step, so a step costs one new
    // distance. After 32 steps the interval is about 2e-7 of the segment. The loop ends early once
    // both points touch the box.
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
        // The half height leaves out the round caps, so the segment runs between the cap centres
        // and the radius comes off at the end.
        axis[cap->getUpAxis()] = cap->getHalfHeight();
        btVector3 a = box.toLocal * (pose * axis), b = box.toLocal * (pose * -axis);
        float r = cap->getRadius();
        // The limits lie at twice the margin, so a value from an early stop still falls clearly
        // outside the single margin that OverlapWalk tests.
        dist = SegmentBoxDistance(a, b, box.half, r - 2 * kCloseCall, r + 2 * kCloseCall) - r;
        return true;
    }
    return false;
}

// A ray from outside a box: the entry fraction and the face's normal (world).
bool RayBox(const btVector3& from, const btVector3& to, const BoxView& box, float& fraction, btVector3& normal) {
    // d is not normalised, so the values below are fractions of the ray. From x = -3 to x = 5
    // against a half size of 1, d is 8, and the ray enters at 2 / 8 = 0.25 and leaves at 4 / 8 =
    // 0.5.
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
    // axis stays -1 for a ray with no length, and a negative enter means that the start is already
    // past the entry; both count as a miss.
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

// Fills the fields that Bullet's broadphase ray test reads. For delta = (0, -4, 0) the y inverse
// is -1 with sign 1, the other two get BT_LARGE_FLOAT in place of a division by zero, and
// m_lambda_max is the length, 4.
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
            // Half size of the turned box along the world axes. Halves (2, 1, 1) turned 90 degrees
            // about y give (1, 1, 2).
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
                // If the disc hangs over an edge, the round cap may touch lower down than the flat
                // answer says, so that case is left to Bullet, as is a foot already below the top.
                if (std::abs(foot.x()) + radius <= box.half.x() && std::abs(foot.z()) + radius <= box.half.z() &&
                    gap >= 0) {
                    if (gap > fall) return true;
                    // With bottom at 1.0, top at 0.4 and a fall of 1.2, the gap is 0.6 and t is
                    // 0.5. A gap up to 1e-3 counts as standing on the box, and with skipStart set
                    // addSingleResult then drops the hit.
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
            // For a sphere of radius 0.5, a centre 0.49 from the box gives -0.01 and is accepted
            // here; at 0.499 the result, -0.001, is within the margin and left to Bullet.
            // Penetration goes on to Bullet at greater depth too, as it needs contact points and
            // normals.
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

bool World::RayClosestNear(const void* key, const btVector3& from, const btVector3& to, const QueryFilter& f,
                           QueryHit& out) {
    dynamics();
    RayCallback cb(this, &f, from, to);
    RayWalk walk(&cb, from, to);
    // No layer mask goes in here, so the filter's layers are applied by the callback's own tests.
    impl_->broadphase->RayTestNear(key, from, to, walk);
    if (!cb.hasHit()) return false;
    out = cb.best;
    return true;
}

// Hits are appended and the whole vector is sorted, so anything already in `out` is mixed in. Hits
// are not merged by collider, and those at equal fractions come in no set order.
void World::RayAll(const btVector3& from, const btVector3& to, const QueryFilter& f, std::vector<QueryHit>& out) {
    dynamics();
    RayCallback cb(this, &f, from, to);
    cb.all = &out;
    RayWalk walk(&cb, from, to);
    impl_->broadphase->RayTest(LayersOf(f), from, to, walk, btVector3(0, 0, 0), btVector3(0, 0, 0));
    std::sort(out.begin(), out.end(), [](const QueryHit& a, const QueryHit& b) { return a.fraction < b.fraction; });
}

// moveDir should be the unit direction of the move: addSingleResult compares normals with it and
// may return its opposite as the normal. `out` is written only on a hit.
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
        // Only the rotation is used: the walk's ray carries the position, so this box has to lie
        // around the origin.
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
    // A turning shape can swing outside both end boxes, so the limits are opened until no
    // candidate is ruled out by them.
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
            // Lowest point of the capsule: centre 1, half height 0.5 and radius 0.3 put it at 0.2.
            walk.bottom = from.getOrigin().y() - cap->getHalfHeight() - cap->getRadius();
            walk.fall = -move.y();
        }
    }
    impl_->broadphase->RayTest(LayersOf(f), from.getOrigin(), to.getOrigin(), walk, castMin, castMax);
    // The flag is used rather than the fraction, because a hit at the very end has fraction 1,
    // which is also the starting value.
    if (!cb.found) return false;
    out = cb.best;
    return true;
}

// Returns how many colliders were written to `out`, which must have room for `capacity`.
// stopAtFirst acts between objects, so one body with several shapes can still add more than one.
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

// Returns the summed push, and `any` tells whether something was touched. Both are needed: equal
// depths against opposite walls cancel to zero while `any` is true.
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
