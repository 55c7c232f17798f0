#pragma once
// On the enemies' stealth-hit states: once the state has played past the threshold, the hub
// ends the finish (the enemy goes limp and dies). Each instance fires once.
#include "engine/Object.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

class UnitAnimator;

class RagdollAfterStealthAttack_StateMachineFunctions : public engine::StateMachineBehaviour {
    SKY_BEHAVIOUR(RagdollAfterStealthAttack_StateMachineFunctions, engine::StateMachineBehaviour)
public:
    bool doSendReadyEvent = false;
    float normalizeTimeToSentEvent = 0.85f;
    bool isReadyEventSent = false;
    engine::Ref<UnitAnimator> _unitAnimator;

    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
};
