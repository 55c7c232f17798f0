/*
 * Decides which physics objects may meet, sends contact and trigger events to components, and adds
 * or removes colliders. The broadphase filter asks ShouldPair about new pairs, and SetIgnore edits
 * the set of pair keys that ShouldPair and Passes consult. Removing a collider follows a fixed
 * order: Detach queues exits for its pairs and takes it out of the world, then FlushExits delivers
 * them and frees the dead state. That state must outlive the delivery, because queued pairs hold
 * raw pointers to it.
 */
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/internal/WorldInternal.hpp"

#include <algorithm>

namespace engine::physics_internal {
namespace {

// The ids are put in order first, so (3, 7) and (7, 3) give the same key, 0x300000007. While both
// ids fit in 32 bits the multiplied term is zero and the key holds both ids exactly.
uint64_t PairKey(uint64_t a, uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) ^ (b & 0xFFFFFFFFull) ^ (a >> 32) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

// ---------------------------------------------------------------- filtering

bool World::ShouldPair(const ObjRec* a, const ObjRec* b) const {
    // Shapes of one body do not meet each other. The null test matters: two objects without a body
    // would otherwise count as sharing one.
    if (a->body && a->body == b->body) return false;
    auto dynamic = [](const ObjRec* r) { return r->kind == ObjKind::Body && !r->body->kinematic; };
    auto moving = [](const ObjRec* r) { return r->kind != ObjKind::StaticCollider && r->kind != ObjKind::StaticTrigger; };
    auto trigger = [](const ObjRec* r) { return r->kind == ObjKind::StaticTrigger || r->kind == ObjKind::BodyTrigger; };
    if (!moving(a) && !moving(b)) return false;
    // With no dynamic body in the pair, as with a kinematic body over a static floor, there is
    // nothing to push, so the pair is kept only if one side is a trigger.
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
        // Filter answers true for a pair the cache already holds, so a new entry in the ignored
        // set would not end it; the pair has to be taken out by hand.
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

// A query takes a collider only if it is live, in the world and on an accepted layer. With
// solidOnlyForLayer the layer table decides and layerMask is not read.
bool World::Passes(const ColliderState* cs, const QueryFilter& f) const {
    if (!cs || !cs->live || !cs->inWorld) return false;
    const Collider* c = cs->collider;
    int layer = cs->go->layer;
    // The range test must come before the shift below, which is undefined for a negative or too
    // large layer.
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

// Maps a hit on a Bullet object back to a collider. childIndex counts in body->shapes, so that
// list has to keep the order of the compound's children. With three shapes, index 1 gives
// shapes[1] and -1 gives null; with one shape, -1 still finds it.
ColliderState* World::Resolve(const btCollisionObject* obj, int childIndex) const {
    ObjRec* r = RecOf(obj);
    if (!r) return nullptr;
    if (r->collider) return r->collider;
    if (!r->body) return nullptr;
    auto& shapes = r->body->shapes;
    if (childIndex >= 0 && childIndex < static_cast<int>(shapes.size())) return shapes[childIndex];
    return shapes.size() == 1 ? shapes[0] : nullptr;
}

// ---------------------------------------------------------------- events

namespace {

void SendTo(GameObject* g, int kind, bool trigger, const Collision& collision, Collider* other) {
    if (!g || g->IsDestroying() || !g->activeInHierarchy()) return;
    const auto& comps = g->components();
    // The count is taken before the handlers run, so components they append do not get this event;
    // the second bound covers a list that has shrunk meanwhile.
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
        // A handler may have destroyed or disabled the object, and the components after it must
        // then hear nothing.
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
int ListensTo(ColliderState* cs, uint64_t listenerEpoch) {
    if (cs->listenKey == listenerEpoch) return cs->listens;
    GameObject* g1 = cs->go;
    GameObject* g2 = cs->body && cs->body->rb ? cs->body->go : nullptr;
    if (g2 == g1) g2 = nullptr;
    cs->listenKey = listenerEpoch;
    cs->listens = (WantsEvents(g1, false) || WantsEvents(g2, false) ? 1 : 0) |
                  (WantsEvents(g1, true) || WantsEvents(g2, true) ? 2 : 0);
    return cs->listens;
}

// Tells both sides of a pair about one event, first a's and then b's, each with the other as the
// collider it met. Exits skip the first test, because ExitPairsOf marks a pair removed before
// queueing it and its collider may no longer be live.
void DeliverPair(World::Impl& I, World::Impl::Pair& p, int kind) {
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
        // One scratch Collision is reused from call to call, so a handler can rely on its contents
        // only until the next delivery fills it. Trigger events leave it alone, as SendTo does not
        // read it for them.
        if (!p.trigger) {
            Rigidbody* orb = other->body ? other->body->rb : nullptr;
            col.collider = otherCollider;
            col.rigidbody = orb;
            col.gameObject = otherCollider->gameObject();
            col.transform = orb ? orb->transform() : otherCollider->transform();
            col.contacts.resize(p.points.size());
            // The pair is stored from a's view: normals toward a, b's velocity minus a's, impulse
            // on a. For b they are negated, so a normal of (0, 1, 0) reaches b's side as (0, -1,
            // 0).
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
        // Swapping keeps the survivors in sorted order and moves the removed pairs past pairCount,
        // where their point buffers stay allocated. With B removed from A, B, C, the list starts
        // with A, C and pairCount is 2.
        if (w != i) std::swap(I.pairs[w], I.pairs[i]);
        ++w;
    }
    I.pairCount = w;
}

void FlushExits(World::Impl& I) {
    // A handler can remove a collider and so come back here. Returning at once keeps the dead
    // states alive while a delivery is still using them.
    if (I.delivering) return;
    I.delivering = true;
    while (!I.pendingExits.empty()) {
        // The queue is moved out because handlers may append to it while the batch is walked; the
        // outer loop then takes such additions in turn.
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

void WakeAround(World::Impl& I, const ColliderState* cs) {
    const btCollisionObject* o = cs->object.get();
    // A trigger holds nothing up, nor does a static that has not been through a step yet.
    if (!o || !o->getBroadphaseHandle() || cs->rec.kind != ObjKind::StaticCollider || cs->fresh) return;
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    const btVector3 reach(0.05f, 0.05f, 0.05f);
    WakeBodies wake;
    I.world->getBroadphase()->aabbTest(p->m_aabbMin - reach, p->m_aabbMax + reach, wake);
}

// Waking needs the static's broadphase box, so it comes before the object is removed. A collider
// that belongs to a body also leaves the body's lists, and the compound is rebuilt only if
// rebuildOwner is set.
void Detach(World& w, World::Impl& I, ColliderState* cs, bool rebuildOwner) {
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
    // index serves colliders and watch alike, so the two lists must grow together.
    cs->index = static_cast<uint32_t>(impl_->colliders.size());
    impl_->colliders.push_back(cs);
    impl_->watch.emplace_back();
    cs->fresh = true;
    cs->freshIndex = static_cast<uint32_t>(impl_->fresh.size());
    impl_->fresh.push_back(cs);
    Attach(*this, cs, impl_->retiredCompounds);
}

void World::RemoveCollider(Collider* c) {
    if (!c || !c->state_ || !impl_ || DropForTeardown()) return;
    auto& I = *impl_;
    ColliderState* cs = c->state_;
    Detach(*this, I, cs, true);
    // Both links are cut before the exits go out, so a handler that removes this collider again
    // returns at the first test.
    cs->live = false;
    c->state_ = nullptr;
    // The slot is emptied, not erased: a level unloading removes thousands of colliders, and
    // closing each gap at once would move the rest every time. The next sync closes them all.
    I.colliders[cs->index] = nullptr;
    I.watch[cs->index] = FieldWatch{};
    ++I.emptySlots;
    if (cs->woken) I.wokenStatics[cs->wokenIndex] = nullptr;  // likewise, after the step
    if (cs->fresh) I.fresh[cs->freshIndex] = nullptr;  // the list is dropped at the next sync
    // The shape may still be referenced by a compound that is retired with it.
    I.deadColliders.push_back(cs);
    // cs may be deleted inside this call, so it must not be used afterwards.
    FlushExits(I);
}

}  // namespace engine::physics_internal
