#pragma once
// Put on animator states: switches root motion for the state's length and tells the
// hub "ready" once the state has played far enough, or when it is left.
#include "engine/Object.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

class UnitAnimator;

class StateMachineFunctions : public engine::StateMachineBehaviour {
    SKY_BEHAVIOUR(StateMachineFunctions, engine::StateMachineBehaviour)
public:
    bool NotifyAnimatorOnFinish = false;
    bool applyRootMotionOnStart = false;
    bool doSendReadyEvent = false;
    float normalizeTimeToSentEvent = 0.85f;
    bool isReadyEventSent = false;
    engine::Ref<UnitAnimator> _unitAnimator;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

private:
    UnitAnimator* Hub(engine::Animator& animator);
};
