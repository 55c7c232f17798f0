/*
 * Hands an animator's movement to a parent transform. OnAnimatorMove adds the frame's position
 * delta to the parent, writes the rotation delta on the animated object, then lets
 * CarryOffsetToParent move what the child holds locally up to the parent. The carry is static and
 * takes its objects as arguments, so RootMotionTransformController uses it too.
 */
#include "core/scene/RootMotionControllerAnimatorMove.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(RootMotionControllerAnimatorMove) {
    using R = RootMotionControllerAnimatorMove;
    r.Field("applyRootMotion", &R::applyRootMotion);
    r.Field("_animator", &R::_animator);
    r.Field("_parentTransform", &R::_parentTransform);
}

void RootMotionControllerAnimatorMove::CarryOffsetToParent(engine::Animator* animator, engine::Transform* animated,
                                                           engine::Transform* parent, bool rotationToo) {
    if (!animator || !animated || !parent || !animator->applyRootMotion) return;
    const engine::Vector3 local = animated->localPosition();
    // This is a squared length: 1e-10 stands for an offset of 0.00001, and below that neither
    // transform is written.
    if (glm::dot(local, local) >= 1e-10f) {
        // The child's world position must be read before its local one is zeroed, or the offset
        // would be lost.
        parent->SetPosition(animated->position());
        animated->SetLocalPosition(engine::Vector3(0.f));
    }
    if (!rotationToo) return;
    const engine::Quaternion identity(1, 0, 0, 0);
    // A quaternion and its negative are the same rotation, so the absolute value lets both count
    // as identity.
    if (std::abs(glm::dot(animated->localRotation(), identity)) <= 0.999999f) {
        parent->SetRotation(animated->rotation());
        animated->SetLocalRotation(identity);
    }
}

void RootMotionControllerAnimatorMove::OnAnimatorMove() {
    if (!applyRootMotion) return;
    engine::Animator* animator = _animator ? _animator.get() : GetComponent<engine::Animator>();
    engine::Transform* parent = _parentTransform.get();
    if (!animator) return;
    // Not wired to a parent: the animation moves its own object as it would without this hook.
    if (!parent) {
        if (animator->applyRootMotion) animator->ApplyBuiltinRootMotion();
        return;
    }
    engine::Transform* animated = animator->transform();
    parent->SetPosition(parent->position() + animator->deltaPosition());
    animated->SetLocalRotation(animator->deltaRotation());
    CarryOffsetToParent(animator, animated, parent);
}
