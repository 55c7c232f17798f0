#pragma once
// Hands and feet held at targets in the animator's IK pass: each limb that has a target takes
// its weight (position and rotation) and the target's world pose; a limb without one is left to
// the animation. Shared by the seated passengers and the gadget riders.
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"

#include <initializer_list>

struct LimbPin {
    engine::AvatarIKGoal goal;
    float weight;
    const engine::Transform* target;
};

inline void PinLimbs(engine::Animator& animator, std::initializer_list<LimbPin> limbs) {
    for (const LimbPin& limb : limbs) {
        if (!limb.target) continue;
        animator.SetIKPositionWeight(limb.goal, limb.weight);
        animator.SetIKRotationWeight(limb.goal, limb.weight);
        animator.SetIKPosition(limb.goal, limb.target->position());
        animator.SetIKRotation(limb.goal, limb.target->rotation());
    }
}
