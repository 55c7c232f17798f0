#pragma once
// A gun's hand targets and weights, handed to the character's hand placement when the gun is
// enabled.
#include "engine/Reflect.hpp"

class CharacterIK;

class FPSHandReferences : public engine::Component {
    SKY_COMPONENT(FPSHandReferences, engine::Component)
public:
    engine::Ref<CharacterIK> characterIK;
    float positionWeightRightHand = 1;
    float positionWeightRightHandHint = 1;
    float rotationWeightLeftHand = 1;
    float rotationWeightLeftHandHint = 1;
    engine::Ref<engine::Transform> lefthandPos, lefthandHintPos, rightHandPos, rightHandHintPos;

    void OnEnable() override;
};
