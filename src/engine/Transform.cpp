/*
 * Keeps local position, rotation and scale as the source and derives the world pose from them on
 * demand. Setters write the local values and call Touch, which stamps a new version and marks the
 * subtree stale; World() rebuilds later, ancestors first, when something asks. A second path
 * reports moves: a watched transform that is touched waits in g_moved until TakeMoved collects it.
 * World-space setters convert through the parent and end in the local ones.
 */
#include "engine/Transform.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

#include <algorithm>

namespace engine {

SKY_DEFINE_COMPONENT(Transform) {}

// Shared by all transforms and raised by each Touch, so versions of different transforms can be
// compared, and an unchanged value means no Touch ran in between.
static uint64_t g_poseEpoch = 1;

uint64_t Transform::GlobalPoseEpoch() { return g_poseEpoch; }

// Holds a transform at most once, as kQueued marks those already in it. Only the touched transform
// is entered, not its children.
static std::vector<Transform*> g_moved;

void Transform::Touch() {
    poseVersion_ = ++g_poseEpoch;
    worldStale_ = false;  // so that Invalidate walks down from here
    Invalidate();
    if (watch_ == kWatched) {
        watch_ |= kQueued;
        g_moved.push_back(this);
    }
}

Transform::~Transform() {
    // Without this the list would keep a dangling pointer.
    if (watch_ & kQueued) std::erase(g_moved, this);
}

void Transform::WatchMoves() {
    // Ancestors are marked too, since moving one moves this transform but queues only the
    // ancestor. The walk stops at the first watched one because everything above it is watched
    // already; SetParent keeps that true.
    for (Transform* t = this; t && !(t->watch_ & kWatched); t = t->parent_) t->watch_ |= kWatched;
}

bool Transform::AnyMoved() { return !g_moved.empty(); }

void Transform::TakeMoved(std::vector<Transform*>& out) {
    // Whatever `out` held is dropped and its buffer reused. Once the queued mark is cleared, the
    // destructor no longer removes an entry, so use the pointers before any of those transforms is
    // destroyed.
    out.swap(g_moved);
    g_moved.clear();
    for (Transform* t : out) t->watch_ &= ~kQueued;
}

void Transform::Invalidate() {
    // A stale transform has only stale descendants, because World() refreshes the ancestors before
    // the child. So the walk can end here.
    if (worldStale_) return;
    worldStale_ = true;
    for (Transform* c : children_) c->Invalidate();
}

const Transform& Transform::World() const {
    if (!worldStale_) return *this;
    // Translation x rotation x scale, built directly.
    Matrix4 local = glm::mat4_cast(localRotation_);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right.
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vector4(localPosition_, 1.f);
    if (parent_) {
        const Transform& p = parent_->World();
        world_ = p.world_ * local;
        worldRotation_ = glm::normalize(p.worldRotation_ * localRotation_);
        worldScale_ = p.worldScale_ * localScale_;
        // The newest change in the chain wins: own version 5 under a parent touched at 9 gives 9,
        // so a moved ancestor shows up here too.
        worldVersion_ = std::max(poseVersion_, p.worldVersion_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldVersion_ = poseVersion_;
    }
    worldStale_ = false;
    return *this;
}

// A root's version is its own: no need to build its world matrix for it.
uint64_t Transform::WorldPoseVersion() const { return parent_ ? World().worldVersion_ : poseVersion_; }

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    float len = glm::length(q);
    // Written as a negated test so that a NaN length is refused as well.
    if (!(len > 1e-6f) || !std::isfinite(len)) return;  // a degenerate rotation keeps the old one
    localRotation_ = q / len;
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

Matrix4 Transform::localToWorldMatrix() const { return World().world_; }

Vector3 Transform::position() const {
    // A root's local values are its world values, so no matrix is built for it.
    return parent_ ? Vector3(World().world_[3]) : localPosition_;
}

Quaternion Transform::rotation() const { return parent_ ? World().worldRotation_ : localRotation_; }

Vector3 Transform::lossyScale() const { return parent_ ? World().worldScale_ : localScale_; }

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // Solves parent * local = q for local.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        SetPosition(p);
        SetRotation(q);
        return;
    }
    // A root: both at once, one move.
    localPosition_ = p;
    float len = glm::length(q);
    if (len > 1e-6f && std::isfinite(len)) localRotation_ = q / len;  // a degenerate one keeps the old
    Touch();
}

void Transform::SetPositionAndRotationHeld(const Vector3& p, const Quaternion& q) {
    // The move goes unreported only if this transform is watched, not yet queued and has no
    // watched child. Clearing the mark keeps Touch from queueing it, while versions and stale
    // marks still change. If already queued, it stays queued.
    bool quiet = watch_ == kWatched;
    for (size_t i = 0; quiet && i < children_.size(); ++i) quiet = !children_[i]->watched();
    if (quiet) watch_ = 0;
    SetPositionAndRotation(p, q);
    if (quiet) watch_ = kWatched;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    if (!parent_) return localRotation_ * (localScale_ * p) + localPosition_;
    return Vector3(World().world_ * Vector4(p, 1.f));
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    if (!parent_) return localRotation_ * (localScale_ * v);
    return Vector3(World().world_ * Vector4(v, 0.f));
}

// An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
static Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
    return {s.x != 0 ? v.x / s.x : 0.f, s.y != 0 ? v.y / s.y : 0.f, s.z != 0 ? v.z / s.z : 0.f};
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    // Goes up to the root first, then undoes one level at a time on the way back. With an
    // unrotated root at x = 10 and scale 2, world x = 14 becomes (14 - 10) / 2 = 2.
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    return SafeDivide(glm::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return SafeDivide(glm::inverse(localRotation_) * inParent, localScale_);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->IsChildOf(this))) {
        Log::Error(this, "cannot parent a transform under itself or its own child");
        return;
    }
    // Taken before the link changes, as these getters read through the old parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    GameObject* go = gameObject();
    if (newParent) {
        newParent->children_.push_back(this);
        // A child lives in its parent's scene.
        int scene = newParent->gameObject()->sceneHandle_;
        auto move = [scene](GameObject* g) {
            g->sceneHandle_ = scene;
            return true;
        };
        go->VisitChildren(true, move);
        // Restores the rule that every ancestor of a watched transform is watched.
        if (watch_ & kWatched) newParent->WatchMoves();
    }
    // Otherwise the local values stay and the object shifts with its new parent. Scale is divided
    // per axis: world scale 2 under a parent of 4 becomes 0.5.
    if (worldPositionStays) {
        localPosition_ = newParent ? newParent->InverseTransformPoint(wp) : wp;
        localRotation_ = newParent ? glm::normalize(glm::inverse(newParent->rotation()) * wr) : wr;
        Vector3 ps = newParent ? newParent->lossyScale() : Vec3::one;
        localScale_ = SafeDivide(ws, ps);
    }
    GameObject::NoteStructureChange();
    // The pose fields were written directly, and even unchanged local values mean a new world pose
    // under another parent.
    Touch();
    Runtime::Get().RefreshActive(go);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        // The first child with the name is taken, with no going back: if two are called "Arm" and
        // only the second has a "Hand", "Arm/Hand" finds nothing.
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::FindDeep(const std::string& n) const {
    // Depth first, so a match deep under the first child comes before a direct second child. This
    // transform itself is not tested.
    for (Transform* c : children_) {
        if (c->gameObject()->name == n) return c;
        if (Transform* d = c->FindDeep(n)) return d;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this transform, so it counts as its own child.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto roots = Runtime::Get().RootObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the index is the final place: among three siblings, 7 becomes
    // 2, the last.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::DetachChildren() {
    // A copy, because SetParent erases from children_ during the loop.
    auto kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 dir = worldPosition - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays.
    if (SqrMagnitude(dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

void Transform::Translate(const Vector3& t, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    Quaternion q = Euler(eulers);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * AngleAxis(angle, axis));
    else
        SetRotation(AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = AngleAxis(angle, axis);
    // The offset from the point and the facing turn by the same rotation: a half turn about Y
    // through the origin takes (1, 0, 0) to (-1, 0, 0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

}  // namespace engine
