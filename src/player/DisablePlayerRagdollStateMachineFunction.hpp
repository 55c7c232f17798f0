#pragma once
// On the player's wake-up states: root motion for the state's length, and control handed
// back (EnableControls of the ragdoll controller) when the wake-up animation is left.
#include "engine/Object.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

class UnitAnimator;

class DisablePlayerRagdollStateMachineFunction : public engine::StateMachineBehaviour {
    SKY_BEHAVIOUR(DisablePlayerRagdollStateMachineFunction, engine::StateMachineBehaviour)
public:
    bool NotifyAnimatorOnFinish = false;
    bool applyRootMotionOnStart = false;
    engine::Ref<UnitAnimator> _unitAnimator;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;

private:
    UnitAnimator* Hub(engine::Animator& animator);
};
