/*
 * Pairs a start of root motion on entering an animation state with a stop on leaving it, both
 * through the character's UnitAnimator, and can send "Ready" on the way out. Both halves test the
 * same flag, so changing it while the state plays would leave the pair unmatched.
 */
#include "player/BumpedReactionStateMachineFunctions.hpp"

#include "engine/animation/Animator.hpp"
#include "player/UnitAnimator.hpp"

UnitAnimator* BumpedReactionStateMachineFunctions::Hub(engine::Animator& animator) {
    // Looked up on first use and kept. If none is found the callers get null and the next call
    // searches again.
    if (!_unitAnimator) _unitAnimator = animator.GetComponent<UnitAnimator>();
    return _unitAnimator.get();
}

void BumpedReactionStateMachineFunctions::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                                       int) {
    if (applyRootMotionOnStart)
        if (auto* hub = Hub(animator)) hub->StartRootMotion();
}

void BumpedReactionStateMachineFunctions::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                                      int) {
    if (NotifyAnimatorOnFinish)
        animator.gameObject()->SendMessage("Ready", {}, engine::SendMessageOptions::DontRequireReceiver);
    if (applyRootMotionOnStart)
        if (auto* hub = Hub(animator)) hub->StopRootMotion();
}

SKY_DEFINE_BEHAVIOUR(BumpedReactionStateMachineFunctions) {
    using B = BumpedReactionStateMachineFunctions;
    r.Field("NotifyAnimatorOnFinish", &B::NotifyAnimatorOnFinish);
    r.Field("applyRootMotionOnStart", &B::applyRootMotionOnStart);
}
