/*
 * Pulls both hands towards the grip transforms on each IK pass of the animator. Weights and
 * targets are read afresh from the hand references, so a change to them shows on the next pass.
 * Without references, or with inactive ones, it returns before touching a weight. Start has to
 * find the animator first.
 */
#include "player/CharacterIK.hpp"

#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "weapons/FPSHandReferences.hpp"

SKY_DEFINE_COMPONENT(CharacterIK) { r.Field("fPSHandReferences", &CharacterIK::fPSHandReferences); }

void CharacterIK::Start() { animator = GetComponent<engine::Animator>(); }

void CharacterIK::OnAnimatorIK(int /*layerIndex*/) {
    FPSHandReferences* hands = fPSHandReferences.get();
    engine::Animator* a = animator.get();
    // Inactive guns fail here, so the gun in hand wins.
    if (!hands || !a || !hands->isActiveAndEnabled()) return;
    // Both weights of a hand and of its elbow hint come from one field each.
    auto place = [a](engine::AvatarIKGoal goal, float weight, const engine::Transform* target,
                     engine::AvatarIKHint hint, float hintWeight, const engine::Transform* hintTarget) {
        // Weights are set even without a target; a missing transform only skips the position and
        // rotation, so a hand meant to be free needs weight 0.
        a->SetIKPositionWeight(goal, weight);
        a->SetIKRotationWeight(goal, weight);
        if (target) {
            a->SetIKPosition(goal, target->position());
            a->SetIKRotation(goal, target->rotation());
        }
        a->SetIKHintPositionWeight(hint, hintWeight);
        if (hintTarget) a->SetIKHintPosition(hint, hintTarget->position());
    };
    place(engine::AvatarIKGoal::LeftHand, hands->rotationWeightLeftHand, hands->lefthandPos.get(),
          engine::AvatarIKHint::LeftElbow, hands->rotationWeightLeftHandHint, hands->lefthandHintPos.get());
    place(engine::AvatarIKGoal::RightHand, hands->positionWeightRightHand, hands->rightHandPos.get(),
          engine::AvatarIKHint::RightElbow, hands->positionWeightRightHandHint, hands->rightHandHintPos.get());
}
