#pragma once
// Hand placement by inverse kinematics: both hands on the grips of the gun in hand, from the
// hand references that gun hands over.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
}
class FPSHandReferences;

class CharacterIK : public engine::Component {
    SKY_COMPONENT(CharacterIK, engine::Component)
public:
    engine::Ref<FPSHandReferences> fPSHandReferences;
    engine::Ref<engine::Animator> animator;

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
};
