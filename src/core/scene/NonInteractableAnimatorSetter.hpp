#pragma once
// Sets the animation float "BehaviourType" when it starts.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
}

class NonInteractableAnimatorSetter : public engine::Component {
    SKY_COMPONENT(NonInteractableAnimatorSetter, engine::Component)
public:
    int behaviourToSet = 0;
    engine::Ref<engine::Animator> _animator;
    void Start() override;
};
