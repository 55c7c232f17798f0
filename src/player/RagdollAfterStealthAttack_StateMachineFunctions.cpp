/*
 * Watches the playback of an animator state and tells the unit animator once when it has passed a
 * set point.
 */
#include "player/RagdollAfterStealthAttack_StateMachineFunctions.hpp"

#include "engine/animation/Animator.hpp"
#include "player/UnitAnimator.hpp"

SKY_DEFINE_BEHAVIOUR(RagdollAfterStealthAttack_StateMachineFunctions) {
    using R = RagdollAfterStealthAttack_StateMachineFunctions;
    r.Field("doSendReadyEvent", &R::doSendReadyEvent);
    r.Field("normalizeTimeToSentEvent", &R::normalizeTimeToSentEvent);
    r.Field("isReadyEventSent", &R::isReadyEventSent);
}

void RagdollAfterStealthAttack_StateMachineFunctions::OnStateUpdate(engine::Animator& animator,
                                                                    const engine::AnimatorStateInfo& stateInfo, int) {
    // The comparison is strict: with the default 0.85, the event waits for the first update beyond
    // 0.85.
    if (!doSendReadyEvent || isReadyEventSent || stateInfo.normalizedTime <= normalizeTimeToSentEvent) return;
    if (!_unitAnimator) _unitAnimator = animator.GetComponent<UnitAnimator>();
    if (UnitAnimator* hub = _unitAnimator.get()) hub->EnemyRagdollAfterStealthAttack();
    // Set even when no UnitAnimator was found, so the event is not tried again; nothing here
    // resets it.
    isReadyEventSent = true;
}
