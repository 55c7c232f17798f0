/*
 * Turns root motion on when an animator state is entered and off when it is left, and on leaving
 * can also ask the ragdoll controller to enable controls. Two data flags, both false by default,
 * select these effects.
 */
#include "player/DisablePlayerRagdollStateMachineFunction.hpp"

#include "engine/animation/Animator.hpp"
#include "player/PlayerRagdollController.hpp"
#include "player/UnitAnimator.hpp"

SKY_DEFINE_BEHAVIOUR(DisablePlayerRagdollStateMachineFunction) {
    using D = DisablePlayerRagdollStateMachineFunction;
    r.Field("NotifyAnimatorOnFinish", &D::NotifyAnimatorOnFinish);
    r.Field("applyRootMotionOnStart", &D::applyRootMotionOnStart);
}

// The animator argument matters until the first successful lookup, after which the kept reference
// is returned. A failed lookup is tried again on the next call.
UnitAnimator* DisablePlayerRagdollStateMachineFunction::Hub(engine::Animator& animator) {
    if (!_unitAnimator) _unitAnimator = animator.GetComponent<UnitAnimator>();
    return _unitAnimator.get();
}

void DisablePlayerRagdollStateMachineFunction::OnStateEnter(engine::Animator& animator,
                                                            const engine::AnimatorStateInfo&, int) {
    if (applyRootMotionOnStart)
        if (UnitAnimator* hub = Hub(animator)) hub->StartRootMotion();
}

void DisablePlayerRagdollStateMachineFunction::OnStateExit(engine::Animator& animator,
                                                           const engine::AnimatorStateInfo&, int) {
    if (NotifyAnimatorOnFinish)
        if (auto* ragdoll = animator.GetComponent<PlayerRagdollController>()) ragdoll->EnableControls();
    if (applyRootMotionOnStart)
        if (UnitAnimator* hub = Hub(animator)) hub->StopRootMotion();
}
