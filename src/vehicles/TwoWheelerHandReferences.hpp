#pragma once
// The grip points of something ridden (a two-wheeler, a gadget, the horse): where the rider's
// hands and feet go and how strongly they are held there. It has no behaviour of its own; the
// rider's posture (`CycleCharacterIKController`) writes the weights and reads the targets.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Transform;
}

class TwoWheelerHandReferences : public engine::Component {
    SKY_COMPONENT(TwoWheelerHandReferences, engine::Component)
public:
    HandReferencesType handReferencesType = HandReferencesType::Cycle;
    MotorBikeType motorBikeType = MotorBikeType::StandardBike;
    float positionWeightRightHand = 1;
    float positionWeightLeftHand = 1;
    float positionWeightRightFoot = 1;
    float positionWeightLeftFoot = 1;
    engine::Ref<engine::Transform> rightHandPos;
    engine::Ref<engine::Transform> leftHandPos;
    engine::Ref<engine::Transform> rightFootPos;
    engine::Ref<engine::Transform> leftFootPos;
};
