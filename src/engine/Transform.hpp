#pragma once
// Position, rotation and scale of an object, relative to its parent.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

#include <vector>

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
    SKY_COMPONENT(Transform, Component)
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }

    Vector3 forward() const { return rotation() * Vec3::forward; }
    Vector3 right() const { return rotation() * Vec3::right; }
    Vector3 up() const { return rotation() * Vec3::up; }
    // Turns the object so that its forward is `dir` (up kept as the world's up).
    void SetForward(const Vector3& dir) { SetRotation(LookRotation(dir, Vec3::up)); }

    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A direct child by name, or a path "a/b/c" of names below this transform.
    Transform* Find(const std::string& path) const;
    // Depth-first search of all descendants by name.
    Transform* FindDeep(const std::string& name) const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void DetachChildren();

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 InverseTransformVector(const Vector3& v) const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vec3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vec3::up);
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);

    // Grows whenever this transform or one of its parents moves; the physics
    // module compares it to know what to sync.
    uint64_t WorldPoseVersion() const;
    static uint64_t GlobalPoseEpoch();
    // A watched transform queues itself once, until taken, when it or a parent moves.
    // The physics module watches what it simulates and takes the queue at each sync.
    void WatchMoves();
    static void TakeMoved(std::vector<Transform*>& out);
    static bool AnyMoved();
    bool watched() const { return watch_ & kWatched; }
    // The watcher writing back a pose it already holds (a body after the step): a move like
    // SetPositionAndRotation that leaves this transform out of the queue when nothing below
    // it is watched (a watched child still has to be walked to).
    void SetPositionAndRotationHeld(const Vector3& position, const Quaternion& rotation);
    ~Transform() override;

private:
    friend class GameObject;
    friend class Runtime;
    // A move: a new pose version, and the world pose of this and everything below is stale.
    void Touch();
    void Invalidate();
    // Brings the cached world pose up to date (parents first).
    const Transform& World() const;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t poseVersion_ = 0;

    // The world pose, kept until this or a parent moves. A stale transform has only stale
    // children below it, so a move stops walking down at the first stale one.
    mutable bool worldStale_ = true;
    mutable uint64_t worldVersion_ = 0;
    mutable Matrix4 world_{1.f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    // kWatched: this or a descendant is watched; kQueued: in the moved queue.
    static constexpr uint8_t kWatched = 1, kQueued = 2;
    uint8_t watch_ = 0;
};

}  // namespace engine
