#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/physics/internal/WorldInternal.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::physics_internal {
namespace {

// Bullet damping per second that matches v /= (1 + drag * dt) each step.
float DampingFor(float drag, float dt) {
    if (drag <= 0.f || dt <= 0.f) return 0.f;
    float keep = std::pow(1.f / (1.f + drag * dt), 1.f / dt);
    return std::clamp(1.f - keep, 0.f, 1.f);
}

}  // namespace

// The bytes of a collider's fields (from isTrigger to the end of its exact type), copied when
// Bullet was last given them. Equal bytes: nothing a sync looks at changed. Other types, and
// ones whose fields do not fit, are always checked in full.
void SnapFields(FieldWatch& w, const ColliderState* cs) {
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
        // Moved beyond the world bound: out of the world again (Attach keeps it out).
        if (!(s == cs->applied) || glm::any(glm::greaterThan(glm::abs(scale - cs->appliedScale), Vector3(1e-6f))) ||
            !WithinBound(p, cs->reach)) {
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
    I.CloseEmptySlots();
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
        if (!cs) continue;  // removed during this walk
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
    for (ColliderState* cs : I.fresh)
        if (cs) cs->fresh = false;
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
        if (!cs) continue;  // removed since it was added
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

}  // namespace engine::physics_internal
