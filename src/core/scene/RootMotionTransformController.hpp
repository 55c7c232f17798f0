#pragma once
// Keeps an animated child at its parent's origin: whatever offset the animation gave the child
// is carried over to this object every physics step and after every frame.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
}

class RootMotionTransformController : public engine::Component {
    SKY_COMPONENT(RootMotionTransformController, engine::Component)
public:
    bool applyRootMotion = true;
    engine::Ref<engine::Animator> _animator;

    void FixedUpdate() override;
    void LateUpdate() override;
    // The position half alone.
    void ResetAnimatorLocalPosition();

private:
    void Carry(bool rotationToo);
};
