#pragma once
// On cut-scene actors' animation states: the actor goes limp once the state has played past
// the threshold, or when it is left before that. Each instance fires once.
#include "engine/Object.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

class RagdollController_CutSceneCharacters;

class CutSceneRagdollControllers : public engine::StateMachineBehaviour {
    SKY_BEHAVIOUR(CutSceneRagdollControllers, engine::StateMachineBehaviour)
public:
    bool doSendReadyEvent = false;
    float normalizeTimeToSentEvent = 0.85f;
    float currentTime = 0.f;
    bool isReadyEventSent = false;
    engine::Ref<RagdollController_CutSceneCharacters> _ragdollDataContainer;

    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

private:
    void GoLimp(engine::Animator& animator);
};
