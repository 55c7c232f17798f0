#pragma once
// Put on stumble-reaction states: root motion while the state plays, and "Ready" to
// every component of the character when it is left.
#include "engine/Object.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

class UnitAnimator;

class BumpedReactionStateMachineFunctions : public engine::StateMachineBehaviour {
    SKY_BEHAVIOUR(BumpedReactionStateMachineFunctions, engine::StateMachineBehaviour)
public:
    engine::Ref<UnitAnimator> _unitAnimator;
    bool NotifyAnimatorOnFinish = false;
    bool applyRootMotionOnStart = false;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

private:
    UnitAnimator* Hub(engine::Animator& animator);
};
