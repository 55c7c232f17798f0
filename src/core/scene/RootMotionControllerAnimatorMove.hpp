#pragma once
// Root motion for an animated child: the animation's movement goes to a parent object instead
// of the animated one, and whatever offset the child gathered is carried over to the parent.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
}

class RootMotionControllerAnimatorMove : public engine::Component {
    SKY_COMPONENT(RootMotionControllerAnimatorMove, engine::Component)
public:
    bool applyRootMotion = true;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Transform> _parentTransform;

    void OnAnimatorMove() override;

    // Moves `parent` onto the animated object's offset and zeroes it (position, then rotation);
    // only while the animator applies root motion.
    static void CarryOffsetToParent(engine::Animator* animator, engine::Transform* animated, engine::Transform* parent,
                                    bool rotationToo = true);
};
