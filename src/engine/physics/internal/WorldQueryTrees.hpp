#pragma once
// The query trees: kept in a header of their own, as the world makes them and the queries walk them.
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/physics/internal/WorldInternal.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::physics_internal {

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
        Pend(i);
        return p;
    }
    void destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) override {
        goneSeq_ = ++seq_;  // a remembered neighbourhood may hold it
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
        if (int i = EntryOf(p); i >= 0) {
            Touch(i);
            Pend(i);
        }
    }

    // The leaves a ray from a resting place can meet, remembered between steps: a wheel of a car
    // standing still asks the same few leaves every step. Bullet's walk meets exactly the leaves
    // whose boxes the ray passes (a box within another passes too), so testing each remembered
    // leaf's box as the walk does and keying them in the walk's order hands on the same leaves
    // in the same order. The memory holds while the ray stays inside the box it was taken for and
    // no other leaf now in that box has been put, moved or grown since (leaves only ever shrink
    // without telling us, when Bullet lets a resting one settle); any leaf removed drops them all.
    struct Near {
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // the box the leaves were taken for
        btVector3 lastFrom{0, 0, 0};
        uint64_t seq = 0;
        bool valid = false, seen = false;
        std::vector<btBroadphaseProxy*> leaves;  // every leaf whose box met `lo`-`hi` then
    };
    // The ray of whoever `key` is (a wheel), through its remembered neighbourhood.
    void RayTestNear(const void* key, const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb) {
        RayTestNear(nears_[key], from, to, cb);
    }
    void ForgetNear(const void* key) { nears_.erase(key); }
    void RayTestNear(Near& near, const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb) {
        const btVector3 zero(0, 0, 0);
        MarkPending();
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        if (!near.valid || !Holds(near, lo, hi)) {
            // Taken only once the ray has come to rest: a moving wheel would pay for both walks.
            const bool still = near.seen && (from - near.lastFrom).length2() < kStill * kStill;
            near.lastFrom = from;
            near.seen = true;
            near.valid = false;
            if (!still) return btDbvtBroadphase::rayTest(from, to, cb, zero, zero);
            near.lo = lo - btVector3(kNearMargin, kNearMargin, kNearMargin);
            near.hi = hi + btVector3(kNearMargin, kNearMargin, kNearMargin);
            near.seq = seq_;
            near.leaves.clear();
            struct Gather : btBroadphaseAabbCallback {
                std::vector<btBroadphaseProxy*>* out;
                bool process(const btBroadphaseProxy* p) override {
                    out->push_back(const_cast<btBroadphaseProxy*>(p));
                    return true;
                }
            } gather;
            gather.out = &near.leaves;
            btDbvtBroadphase::aabbTest(near.lo, near.hi, gather);
            near.valid = true;
        }
        found_.clear();
        for (btBroadphaseProxy* p : near.leaves) {
            const btDbvtVolume& v = static_cast<const btDbvtProxy*>(p)->leaf->volume;
            btVector3 bounds[2] = {v.Mins() - zero, v.Maxs() - zero};
            btScalar tmin = 1.f;
            if (btRayAabb2(from, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0.f, cb.m_lambda_max))
                found_.push_back({p, {0, 0, 0}});
        }
        if (!InBulletOrder()) return btDbvtBroadphase::rayTest(from, to, cb, zero, zero);
        for (const Found& f : found_) cb.process(f.proxy);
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
        bool pending = false;  // put or moved since the neighbourhoods' marks were last made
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
            // are a good share of it. Split down to small groups: Bullet's default pairs up the
            // last 128 leaves of each branch by an all-pairs search, cubic in the group's size,
            // which made a loaded city's first ray cost more than its whole build.
            if (inserted_[t] > 8 && inserted_[t] * 4 > trees_[t].m_leaves) {
                trees_[t].optimizeTopDown(kBottomUpGroup);
                inserted_[t] = 0;
            }
        }
    }

    // The neighbourhoods' bookkeeping: every leaf put or moved marks the cells of a coarse grid
    // (x and z, hashed) its box covers with a new sequence number and itself. A cell keeps the
    // latest marks of its last two leaves, and the latest mark of any leaf before them; a box
    // too big for a few cells marks everything.
    struct Cell {
        const btBroadphaseProxy* who[2] = {nullptr, nullptr};
        uint64_t seq[2] = {0, 0};
        uint64_t other = 0;
    };
    static constexpr float kCell = 1.f;
    static constexpr int kCellBits = 16;
    static constexpr int kMostCells = 256;
    static constexpr float kNearMargin = 0.05f;
    static constexpr float kStill = 0.01f;
    static int CellOf(float x) { return static_cast<int>(std::floor(std::clamp(x / kCell, -1e8f, 1e8f))); }
    Cell& CellAt(int x, int z) {
        const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u);
        return cells_[h & ((1u << kCellBits) - 1)];
    }
    static const btDbvtVolume& VolumeOf(const btBroadphaseProxy* p) {
        return static_cast<const btDbvtProxy*>(p)->leaf->volume;
    }
    // Marks are made when a neighbourhood is next asked, once for each leaf put or moved since,
    // by its box then: only where leaves are now matters to a memory, not where they passed.
    void Pend(int i) {
        if (entries_[i].pending) return;
        entries_[i].pending = true;
        pending_.push_back(i);
    }
    void MarkPending() {
        for (int i : pending_) {
            Entry& e = entries_[i];
            if (!e.pending) continue;  // removed since (and the slot not taken again)
            e.pending = false;
            Mark(e.proxy);
        }
        pending_.clear();
    }
    void Mark(const btBroadphaseProxy* p) {
        const btDbvtVolume& v = VolumeOf(p);
        const uint64_t seq = ++seq_;
        const int x0 = CellOf(v.Mins().x()), x1 = CellOf(v.Maxs().x());
        const int z0 = CellOf(v.Mins().z()), z1 = CellOf(v.Maxs().z());
        if (static_cast<int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > kMostCells || !(v.Mins().x() <= v.Maxs().x()) ||
            !(v.Mins().z() <= v.Maxs().z())) {
            allSeq_ = seq;
            return;
        }
        if (cells_.empty()) cells_.resize(size_t(1) << kCellBits);
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                Cell& c = CellAt(x, z);
                int slot = c.who[0] == p ? 0 : c.who[1] == p ? 1 : -1;
                if (slot < 0) {
                    slot = c.seq[0] <= c.seq[1] ? 0 : 1;  // the older leaf gives way
                    c.other = std::max(c.other, c.seq[slot]);
                    c.who[slot] = p;
                }
                c.seq[slot] = seq;
            }
    }
    // The ray's box inside the remembered one, and every leaf marked there since either among the
    // remembered ones or now clear of the box (no leaf was removed since, so each is still there).
    bool Holds(const Near& near, const btVector3& lo, const btVector3& hi) {
        for (int i = 0; i < 3; ++i)
            if (!(lo[i] >= near.lo[i] && hi[i] <= near.hi[i])) return false;
        if (allSeq_ > near.seq || goneSeq_ > near.seq) return false;
        if (cells_.empty()) return true;
        const btDbvtVolume box = btDbvtVolume::FromMM(near.lo, near.hi);
        const int x0 = CellOf(near.lo.x()), x1 = CellOf(near.hi.x());
        const int z0 = CellOf(near.lo.z()), z1 = CellOf(near.hi.z());
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                const Cell& c = CellAt(x, z);
                if (c.other > near.seq) return false;
                for (int k = 0; k < 2; ++k)
                    if (c.seq[k] > near.seq && Intersect(VolumeOf(c.who[k]), box) &&
                        std::find(near.leaves.begin(), near.leaves.end(), c.who[k]) == near.leaves.end())
                        return false;
            }
        return true;
    }
    std::vector<Cell> cells_;
    std::vector<int> pending_;
    std::unordered_map<const void*, Near> nears_;
    uint64_t seq_ = 0, allSeq_ = 0, goneSeq_ = 0;

    static constexpr float kSlack = 0.05f;
    static constexpr int kBottomUpGroup = 8;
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

}  // namespace engine::physics_internal
