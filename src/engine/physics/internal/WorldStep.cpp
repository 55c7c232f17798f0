/*
 * Carries the physics world through one fixed step: wheel and hinge forces go in, Bullet steps
 * once, and poses, joint breaks and contacts come out. Contacts pass from Bullet's manifolds into
 * `scratch`, are sorted and merged there, then compared with last step's `pairs` to make the
 * events. Those events point into the two lists, so neither may be refilled before delivery ends.
 * Poses are written before any callback of the step goes out, so callbacks find the transforms
 * already moved.
 */
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/HingeJoint.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/physics/internal/WorldInternal.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::physics_internal {

// ---------------------------------------------------------------- the step

void World::OnFixedStep() {
    if (!impl_) {
        Sleep(SystemPhase::FixedStep);  // till the world is made
        return;
    }
    auto& I = *impl_;
    float dt = Time::fixedDeltaTime();
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    Sync();
    PushWheels(dt);
    PushHingeSprings(dt);
    // Kept for the contacts' relative velocity. After the solver has run, a body that hit the
    // floor at 5 would read as nearly at rest.
    for (BodyState* b : I.bodies) b->preStepVelocity = b->body->getLinearVelocity();
    // With zero substeps allowed, Bullet takes one step of exactly `dt`, without accumulating time
    // or interpolating.
    I.world->stepSimulation(dt, 0, dt);
    for (ColliderState* cs : I.wokenStatics) {
        if (!cs) continue;  // removed since it woke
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
    // Suspension runs wheel by wheel and gathers the contacts; grip then takes the whole list at
    // once, so it must wait until the loop ends.
    auto& I = *impl_;
    I.wheelContacts.clear();
    for (size_t i = 0; i < I.wheels.size(); ++i) {
        WheelCollider* w = I.wheels[i];
        if (!w->isActiveAndEnabled() || w->IsDestroying()) continue;
        Rigidbody* rb = w->attachedRigidbody();
        BodyState* b = BodyOf(rb);
        if (!b) continue;
        // The body's wheel list is a cache, rebuilt when it is empty or lacks this wheel. On a car
        // with four active wheels the first one fills it, the others find themselves in it, and
        // each gets a count of 4.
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
    // Disabled wheels turn on too, by whatever `omega_` they hold. The remainder keeps the angle
    // within one turn and keeps its sign: 350 + 20 gives 10.
    for (WheelCollider* w : I.wheels)
        w->spinAngle_ = std::fmod(w->spinAngle_ + w->omega_ * dt * Mathf::Rad2Deg, 360.f);
}

// Hinge springs: a torque toward the target angle.
void World::PushHingeSprings(float dt) {
    for (JointState* j : impl_->joints) {
        // A joint without a constraint, such as a broken one, comes out as null here, just like a
        // joint of another kind.
        auto* hinge = j->constraint ? dynamic_cast<HingeJoint*>(j->joint) : nullptr;
        if (!hinge || !hinge->useSpring) continue;
        auto* h = static_cast<btHingeConstraint*>(j->constraint.get());
        btRigidBody& a = h->getRigidBodyA();
        btRigidBody& b = h->getRigidBodyB();
        // Bullet's hinge turns about the z axis of its frame, hence column 2; A's basis brings it
        // into world space.
        btVector3 axis = a.getWorldTransform().getBasis() * h->getAFrame().getBasis().getColumn(2);
        float rate = (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis);
        // Target and angle are compared in radians. With spring 10, damper 1, a target of 90
        // degrees, an angle of 0 and a rate of 2, the torque is 10 * 1.571 - 2, about 13.7.
        float torque = hinge->spring.spring * (hinge->spring.targetPosition * Mathf::Deg2Rad - h->getHingeAngle()) -
                       hinge->spring.damper * rate;
        a.activate(true);
        a.applyTorqueImpulse(axis * torque * dt);
        // B takes the opposite impulse, so the spring adds no net spin to the pair. A static or
        // kinematic B is left alone, as impulses cannot turn it.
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
        // Half as far ahead as the record itself, which was asked for four rounds earlier, so
        // reading its `transform` pointer should no longer stall.
        if (i + 4 < bodies.size()) __builtin_prefetch(bodies[i + 4]->transform);
        BodyState* b = bodies[i];
        btRigidBody* body = b->body.get();
        // Kinematic bodies are not driven by the solver, and sleeping ones have not moved, so
        // neither has a pose to write.
        if (b->kinematic || !body->isActive()) continue;
        float maxW = b->maxAngular;
        btVector3 av = body->getAngularVelocity();
        // Scales the spin down without changing its axis: a limit of 7 against (0, 14, 0) gives
        // (0, 7, 0). A limit of zero or less means none.
        if (maxW > 0 && av.length2() > maxW * maxW) body->setAngularVelocity(av * (maxW / av.length()));
        const btTransform& tr = body->getWorldTransform();
        // Turning a basis into a quaternion is the costly part; bodies that do not turn keep theirs.
        if (!(tr.getBasis() == b->writtenBasis)) {
            b->writtenBasis = tr.getBasis();
            b->writtenRotation = FromBt(tr.getRotation());
        }
        // Bullet's origin is the centre of mass, so the turned offset is taken off again. With
        // `com` (0, 1, 0), a quarter turn about z makes it (-1, 0, 0), and an origin at (5, 0, 0)
        // puts the transform at (6, 0, 0).
        const Quaternion R = b->writtenRotation;
        Transform* t = b->transform;
        // Bullet holds this pose already: the next sync need not look at this transform.
        t->SetPositionAndRotationHeld(FromBt(tr.getOrigin()) - R * b->com, R);
        // Read after the write, or the step's own move would look like a change made from outside.
        // Colliders on other transforms record their own versions.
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
        // Bullet's torque is about A's centre of mass and includes the turning effect of the force
        // at the anchor. A force of 100 across an arm of 1 shows as 100 there; taking it off
        // leaves what the joint itself bears.
        btVector3 torque = j->feedback.m_appliedTorqueBodyA - arm.cross(force);
        float fm = force.length(), tm = torque.length();
        if (fm > joint->breakForce || tm > joint->breakTorque) {
            // Taken out of the world before it is freed, as Bullet keeps only a plain pointer to
            // it.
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
    // Only the count is reset; old pairs stay so that their point buffers can be reused.
    I.scratchCount = 0;
    const uint64_t listenerEpoch = Runtime::Get().listenerChanges();
    auto heard = [&](ColliderState* a, ColliderState* b, bool trigger) {
        int want = trigger ? 2 : 1;
        return ((ListensTo(a, listenerEpoch) | ListensTo(b, listenerEpoch)) & want) != 0;
    };
    auto velOf = [](ColliderState* cs) { return cs->body ? FromBt(cs->body->preStepVelocity) : Vector3(0, 0, 0); };
    auto newPair = [&](ColliderState* a, ColliderState* bb, bool trigger) {
        // Growing the list may move its pairs, so a returned pointer holds only until the next new
        // pair.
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
        // Bullet's normal points from its second body toward its first. Flipping it on a swap
        // makes it point from `b` toward `a` in every pair.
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
            // Solid contacts count up to a gap of 0.01, triggers only when touching or
            // overlapping: a gap of 0.005 makes a solid pair but no trigger pair.
            float reach = trigger ? 0.f : 0.01f;
            // The lower id goes first, so a pair has the same key whichever way Bullet lists it:
            // ids 7 and 3 become 3 and 7.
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
        // With several colliders on a side, each point may belong to another pair. The search
        // starts here, at this manifold's own pairs; repeats across manifolds are merged later.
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
    // Entries past the count are leftovers from earlier steps and must stay out of the sort.
    std::sort(I.scratch.begin(), I.scratch.begin() + static_cast<long>(I.scratchCount));
    size_t w = 0;
    for (size_t i = 0; i < I.scratchCount; ++i) {
        if (w > 0 && I.scratch[w - 1].SameKey(I.scratch[i])) {
            auto& dst = I.scratch[w - 1];
            dst.points.insert(dst.points.end(), I.scratch[i].points.begin(), I.scratch[i].points.end());
            dst.impulse += I.scratch[i].impulse;
            continue;
        }
        // Swapped rather than copied, so the dropped entry keeps its buffers for reuse. Keys K, K,
        // L end as K, L with a count of 2.
        if (w != i) std::swap(I.scratch[w], I.scratch[i]);
        ++w;
    }
    I.scratchCount = w;
}

// Enter, stay and exit against the last step's pairs; this step's become the current ones.
void World::DiffContactPairs() {
    auto& I = *impl_;
    I.events.clear();
    // Walks two sorted lists side by side; `pairs` is sorted because it was last step's merged
    // `scratch`. Old 1-2, 1-3 against new 1-3, 2-4 gives exit 1-2, stay 1-3, enter 2-4.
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
    // Swapping the lists leaves their elements in place, so the events' pointers hold; exits now
    // point into `scratch`.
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
    // Moved out first, so a callback that leads to new breaks cannot disturb this loop.
    auto notices = std::move(I.breaks);
    I.breaks.clear();
    for (auto& n : notices) {
        Joint* joint = n.joint.get();
        if (!joint || joint->IsDestroying()) continue;
        GameObject* g = joint->gameObject();
        const auto& comps = g->components();
        size_t count = comps.size();
        // Components added by a callback are not called for this break; the second test covers a
        // list that has shrunk.
        for (size_t c = 0; c < count && c < comps.size(); ++c) {
            Component* comp = comps[c].get();
            if (comp->IsDestroying() || !g->activeInHierarchy()) continue;
            comp->Guarded("OnJointBreak", [&] { comp->OnJointBreak(n.force); });
        }
        // Destroyed only after the callbacks, which can still look at the joint.
        Destroy(joint);
    }
}

}  // namespace engine::physics_internal
