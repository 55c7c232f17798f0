#include "engine/physics/CharacterController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/internal/World.hpp"

namespace engine {

using namespace physics_internal;

SKY_DEFINE_COMPONENT(CharacterController) {
    r.Field("radius", &CharacterController::radius);
    r.Field("height", &CharacterController::height);
    r.Field("slopeLimit", &CharacterController::slopeLimit);
    r.Field("stepOffset", &CharacterController::stepOffset);
    r.Field("skinWidth", &CharacterController::skinWidth);
    r.Field("minMoveDistance", &CharacterController::minMoveDistance);
    r.Field("enableOverlapRecovery", &CharacterController::enableOverlapRecovery);
    r.Field("detectCollisions", &CharacterController::detectCollisions);
}

ColliderShape CharacterController::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = 1;
    return s;
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        Log::Warning(this, "CharacterController: ignored a non-finite move");
        return CollisionFlags::None;
    }
    if (!isActiveAndEnabled()) {
        Log::WarningOnce("cc-inactive:" + std::to_string(GetInstanceID()),
                         "CharacterController.Move called on inactive controller");
        return CollisionFlags::None;
    }
    World& w = World::Get();
    w.SyncIfMoved();
    if (!state_ || !state_->shape) return CollisionFlags::None;
    auto* shape = static_cast<btConvexShape*>(state_->shape.get());
    Transform* t = transform();
    Vector3 p, scale;
    Quaternion q;
    ColliderPose(this, p, q, scale);
    const Vector3 start = p;
    auto* capsule = static_cast<btCapsuleShape*>(shape);
    const float footY = p.y - capsule->getHalfHeight() - capsule->getRadius();
    const Vector3 offset = t->position() - p;

    QueryFilter f;
    f.solidOnlyForLayer = true;
    f.layer = gameObject()->layer;
    f.hitTriggers = false;
    f.ignoreObject = state_->object.get();
    f.ignorePairWith = this;
    f.keepEdgesAbove = true;
    const float contact = 0.01f;
    const float cosLimit = std::cos(Mathf::Clamp(slopeLimit, 0.f, 90.f) * Mathf::Deg2Rad);
    CollisionFlags flags = CollisionFlags::None;
    btQuaternion upright = btQuaternion::getIdentity();

    // Moves `pos` by `delta` until something blocks; the hit (if any) goes to `hit`.
    auto sweep = [&](Vector3& pos, const Vector3& delta, QueryHit& hit) {
        float len = glm::length(delta);
        if (len < 1e-6f) return false;
        Vector3 dir = delta / len;
        f.edgeY = pos.y - (p.y - footY) + 0.05f;
        btTransform a(upright, ToBt(pos)), b(upright, ToBt(pos + delta));
        if (!w.SweepClosest(shape, a, b, f, hit, ToBt(dir), false)) {
            pos += delta;
            return false;
        }
        pos += dir * std::max(0.f, hit.fraction * len - contact);
        return true;
    };
    auto classify = [&](const btVector3& n) {
        if (n.y() >= cosLimit - 1e-3f) return CollisionFlags::Below;
        if (n.y() < -0.3f) return CollisionFlags::Above;
        return CollisionFlags::Sides;
    };

    // Out of what we ended inside, then the pose, the velocity and the flags.
    auto finish = [&](Vector3 pos, CollisionFlags flags) {
        if (enableOverlapRecovery) {
            for (int i = 0; i < 4; ++i) {
                bool any = false;
                btVector3 push = w.Penetration(shape, btTransform(upright, ToBt(pos)), f, any);
                if (!any || push.length2() < 1e-10f) break;
                Vector3 v = FromBt(push) * 0.5f;
                float maxPush = std::max(radius, 0.05f);
                if (glm::length(v) > maxPush) v = glm::normalize(v) * maxPush;
                pos += v;
            }
        }
        // Never end higher than a step (plus any upward motion): what lifted us that far is a wall.
        if (pos.y - start.y > std::max(stepOffset, 0.f) + std::max(motion.y, 0.f) + 0.02f) {
            pos = start;
            flags = (flags & ~CollisionFlags::Below) | CollisionFlags::Sides;
            if (grounded_) flags = flags | CollisionFlags::Below;
        }
        t->SetPosition(pos + offset);
        w.UpdateControllerPose(state_);
        float dt = Time::deltaTime();
        velocity_ = dt > 0 ? (pos - start) / dt : Vec3::zero;
        flags_ = flags;
        grounded_ = HasAny(flags, CollisionFlags::Below);
        return flags;
    };

    Vector3 horizontal(motion.x, 0, motion.z);
    bool walking = glm::length(horizontal) > 1e-6f;
    Vector3 pos = p;
    QueryHit hit;
    Vector3 across = pos;
    if (walking && motion.y <= 0 && !sweep(across, horizontal, hit)) {
        // Nothing in the way at this height: no step to climb. Land within the fall, probing a
        // little further so that standing on the ground (a contact gap above it) stays grounded.
        pos = across;
        float fall = -motion.y;
        Vector3 probe = pos;
        if (!sweep(probe, Vec3::down * (fall + 2 * contact), hit)) {
            pos.y -= fall;
            return finish(pos, CollisionFlags::None);
        }
        if (classify(hit.normal) == CollisionFlags::Below) {
            pos.y = std::max(probe.y, pos.y - fall);
            return finish(pos, CollisionFlags::Below);
        }
        pos = p;  // a steep face below: the full move sorts it out
    }
    // Up: the step height while walking, plus any upward motion.
    float step = walking ? std::max(stepOffset, 0.f) : 0.f;
    float rise = step + std::max(motion.y, 0.f);
    float risen = 0;
    if (rise > 0) {
        Vector3 before = pos;
        if (sweep(pos, Vec3::up * rise, hit) && motion.y > 0) flags = flags | CollisionFlags::Above;
        risen = pos.y - before.y;
    }
    // Across: slide along what blocks, climbing walkable slopes only.
    Vector3 remaining = horizontal;
    for (int i = 0; i < 4 && glm::length(remaining) > 1e-5f; ++i) {
        Vector3 before = pos;
        if (!sweep(pos, remaining, hit)) break;
        Vector3 n = FromBt(hit.normal);
        CollisionFlags kind = classify(hit.normal);
        // The round bottom meets an edge higher than a step as if it were a slope: it is a wall.
        if (kind == CollisionFlags::Below && hit.point.y() - footY > stepOffset + 0.02f) kind = CollisionFlags::Sides;
        if (kind == CollisionFlags::Below && n.y < 0.999f && walking) {
            // A walkable slope: keep going along it.
        } else {
            flags = flags | kind;
        }
        Vector3 rest = remaining - (pos - before);
        if (kind != CollisionFlags::Below) {
            Vector3 nh = SafeNormalize(Vector3(n.x, 0, n.z));
            rest -= nh * glm::dot(rest, nh);
            rest.y = 0;
        } else {
            rest -= n * glm::dot(rest, n);
        }
        remaining = rest;
    }
    // Down: undo the step and apply any downward motion, landing on what is below.
    float stepBack = std::min(step, risen);
    float fall = stepBack + std::max(-motion.y, 0.f);
    // Steep faces and edges met on the way down are slid off, not stood on.
    Vector3 down = Vec3::down * fall;
    for (int i = 0; i < 3 && glm::length(down) > 1e-5f; ++i) {
        Vector3 before = pos;
        if (!sweep(pos, down, hit)) break;
        CollisionFlags kind = classify(hit.normal);
        if (kind == CollisionFlags::Below) {
            flags = flags | CollisionFlags::Below;
            break;
        }
        flags = flags | CollisionFlags::Sides;
        Vector3 n = FromBt(hit.normal);
        Vector3 rest = down - (pos - before);
        down = rest - n * glm::dot(rest, n);
    }
    return finish(pos, flags);
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    float dt = Time::deltaTime();
    if (grounded_) fallSpeed_ = 0;
    fallSpeed_ += World::Get().gravity().y * dt;
    Move(Vector3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    return grounded_;
}

}  // namespace engine
