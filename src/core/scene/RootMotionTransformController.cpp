/*
 * Runs CarryOffsetToParent with this object as the parent, in the physics step and again in
 * LateUpdate. ResetAnimatorLocalPosition takes the same path but leaves the child's rotation
 * alone.
 */
#include "core/scene/RootMotionTransformController.hpp"

#include "core/scene/RootMotionControllerAnimatorMove.hpp"
#include "engine/GameObject.hpp"
#include "engine/animation/Animator.hpp"

SKY_DEFINE_COMPONENT(RootMotionTransformController) {
    using R = RootMotionTransformController;
    r.Field("applyRootMotion", &R::applyRootMotion);
    r.Field("_animator", &R::_animator);
    r.Method("ResetAnimatorLocalPosition", &R::ResetAnimatorLocalPosition);
}

void RootMotionTransformController::Carry(bool rotationToo) {
    engine::Animator* animator = _animator.get();
    // With the animator on this very object, child and parent would be one transform, and zeroing
    // its local position would undo its own placement.
    if (!applyRootMotion || !animator || animator->gameObject() == gameObject()) return;
    RootMotionControllerAnimatorMove::CarryOffsetToParent(animator, animator->transform(), transform(), rotationToo);
}

void RootMotionTransformController::FixedUpdate() { Carry(true); }
void RootMotionTransformController::LateUpdate() { Carry(true); }
void RootMotionTransformController::ResetAnimatorLocalPosition() { Carry(false); }
