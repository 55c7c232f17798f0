/*
 * Drives the character's UnitAnimator from one animator state: entering may start root motion,
 * updates watch how far the state has played, and leaving settles what is still owed.
 * isReadyEventSent carries the once-per-visit rule between the three callbacks.
 */
#include "player/StateMachineFunctions.hpp"

#include "engine/animation/Animator.hpp"
#include "player/UnitAnimator.hpp"

// The hub is fetched on first use and kept; a failed look-up leaves the reference empty, so the
// next call searches again.
UnitAnimator* StateMachineFunctions::Hub(engine::Animator& animator) {
    if (!_unitAnimator) _unitAnimator = animator.GetComponent<UnitAnimator>();
    return _unitAnimator.get();
}

void StateMachineFunctions::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    if (applyRootMotionOnStart)
        if (auto* hub = Hub(animator)) hub->StartRootMotion();
    isReadyEventSent = false;
}

void StateMachineFunctions::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                                          int) {
    // With the default 0.85, an update at exactly 0.85 does nothing and one at 0.86 sends. The
    // flag is set even when no hub was found, so that visit does not try again.
    if (!doSendReadyEvent || isReadyEventSent || stateInfo.normalizedTime <= normalizeTimeToSentEvent) return;
    if (auto* hub = Hub(animator)) hub->Ready();
    isReadyEventSent = true;
}

void StateMachineFunctions::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    UnitAnimator* hub = Hub(animator);
    if (NotifyAnimatorOnFinish && hub) hub->Ready();
    if (applyRootMotionOnStart && hub) hub->StopRootMotion();
    // Left before the threshold: the ready is still owed.
    if (doSendReadyEvent && !isReadyEventSent) {
        if (hub) hub->Ready();
        isReadyEventSent = true;
    }
    isReadyEventSent = false;
}

SKY_DEFINE_BEHAVIOUR(StateMachineFunctions) {
    using S = StateMachineFunctions;
    r.Field("NotifyAnimatorOnFinish", &S::NotifyAnimatorOnFinish);
    r.Field("applyRootMotionOnStart", &S::applyRootMotionOnStart);
    r.Field("doSendReadyEvent", &S::doSendReadyEvent);
    r.Field("normalizeTimeToSentEvent", &S::normalizeTimeToSentEvent);
    r.Field("isReadyEventSent", &S::isReadyEventSent);
}
