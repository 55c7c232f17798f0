/*
 * Switches on a cut-scene actor's ragdoll by the end of an animation state: OnStateUpdate does it
 * past the threshold, and OnStateExit does it if that has not happened. `isReadyEventSent` links
 * the two and is not cleared here, so entering the state again does not repeat it.
 */
#include "player/CutSceneRagdollControllers.hpp"

#include "engine/animation/Animator.hpp"
#include "player/RagdollController_CutSceneCharacters.hpp"

SKY_DEFINE_BEHAVIOUR(CutSceneRagdollControllers) {
    using C = CutSceneRagdollControllers;
    r.Field("doSendReadyEvent", &C::doSendReadyEvent);
    r.Field("normalizeTimeToSentEvent", &C::normalizeTimeToSentEvent);
    r.Field("isReadyEventSent", &C::isReadyEventSent);
}

void CutSceneRagdollControllers::GoLimp(engine::Animator& animator) {
    if (!_ragdollDataContainer) _ragdollDataContainer = animator.GetComponent<RagdollController_CutSceneCharacters>();
    if (RagdollController_CutSceneCharacters* ragdoll = _ragdollDataContainer.get()) ragdoll->EnableRagdoll();
    // Set even when no ragdoll was found, so a missing component is not searched for again.
    isReadyEventSent = true;
}

void CutSceneRagdollControllers::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                                               int) {
    currentTime = stateInfo.normalizedTime;
    // With the threshold at 0.85, a time of 0.85 still waits and 0.86 fires. Turning
    // `doSendReadyEvent` off stops only this early path, not the one on exit.
    if (doSendReadyEvent && !isReadyEventSent && stateInfo.normalizedTime > normalizeTimeToSentEvent) GoLimp(animator);
}

void CutSceneRagdollControllers::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    // Left early: the actor still goes limp, once.
    if (!isReadyEventSent) GoLimp(animator);
}
