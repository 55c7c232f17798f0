/*
 * Enters the collider into the physics world on enable and takes it out on disable or destruction.
 * While the world's state_ exists, the attached body is read from it; otherwise the parents are
 * searched. The world-space box needs no such state: it is worked out from Shape() and the
 * transform.
 */
#include "engine/physics/Collider.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/internal/World.hpp"

namespace engine {

using physics_internal::World;

SKY_DEFINE_COMPONENT(Collider) {
    r.Field("isTrigger", &Collider::isTrigger);
    r.Field("center", &Collider::center);
    r.Field("friction", &Collider::friction);
    r.Field("bounciness", &Collider::bounciness);
}

Collider::Collider() = default;
// A set state_ means the world still knows this collider, so it is removed before its memory goes.
Collider::~Collider() {
    if (state_) World::Get().RemoveCollider(this);
}

void Collider::OnEnable() { World::Get().AddCollider(this); }
void Collider::OnDisable() { World::Get().RemoveCollider(this); }

Rigidbody* Collider::attachedRigidbody() const {
    if (state_) return state_->body ? state_->body->rb : nullptr;
    // The search starts at this object, and a disabled body is passed over in favour of one higher
    // up.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!isActiveAndEnabled()) return Bounds();
    ColliderShape s = Shape();
    Transform* t = transform();
    using K = ColliderShape::Kind;
    Vector3 lo{0, 0, 0}, hi{0, 0, 0};
    switch (s.kind) {
        case K::Box: lo = -glm::abs(s.size) * 0.5f; hi = -lo; break;
        case K::Sphere: {
            // Spheres stay round: the largest scale axis scales them.
            Vector3 sc = glm::abs(t->lossyScale());
            float r = std::abs(s.radius) * std::max({sc.x, sc.y, sc.z});
            return Bounds(t->TransformPoint(center), Vector3(2 * r));
        }
        case K::Capsule: {
            int axis = std::clamp(s.direction, 0, 2);
            hi = Vector3(std::abs(s.radius));
            // A capsule is never shorter than its own sphere: height 0.6 with radius 0.5 gives a
            // half length of 0.5, not 0.3.
            hi[axis] = std::max(std::abs(s.height) * 0.5f, std::abs(s.radius));
            lo = -hi;
            break;
        }
        case K::Mesh: {
            if (!s.vertices || s.vertices->empty()) return Bounds(t->position(), Vec3::zero);
            lo = hi = (*s.vertices)[0];
            for (const Vector3& v : *s.vertices) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            // Cancels the center that is added back below, so the offset does not move a mesh's
            // box.
            lo -= center;
            hi -= center;
            break;
        }
        case K::None: return Bounds(t->TransformPoint(center), Vec3::zero);
    }
    Matrix4 m = t->localToWorldMatrix();
    Vector3 c = Vector3(m * Vector4(center + (lo + hi) * 0.5f, 1.f));
    Vector3 he = (hi - lo) * 0.5f;
    Vector3 ext{0, 0, 0};
    // m[j] is a column, the world direction of local axis j. Absolute values keep opposite corners
    // from cancelling: half extents (1, 2, 0) turned 90 degrees about z become (2, 1, 0).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ext[i] += std::abs(m[j][i]) * he[j];
    return Bounds(c, ext * 2.f);
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& p) const { return bounds().ClosestPoint(p); }

}  // namespace engine
