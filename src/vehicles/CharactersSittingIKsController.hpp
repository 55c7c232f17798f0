#pragma once
// A seated non-player character's hands and feet held at fixed points of its seat in the IK
// pass. The points are the children of `referenceIKPositionsContainer` named "RightHand",
// "LeftHand", "RightFoot" and "LeftFoot" (`FindAllMissingReferences` fills what is unset); a
// missing one leaves that limb to the animation.
#include "engine/Reflect.hpp"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

class CharactersSittingIKsController : public engine::Component {
    SKY_COMPONENT(CharactersSittingIKsController, engine::Component)
public:
    engine::Ref<engine::Transform> referenceIKPositionsContainer;
    float positionWeightRightHand = 1;
    float positionWeightLeftHand = 1;
    float positionWeightRightFoot = 1;
    float positionWeightLeftFoot = 1;
    engine::Ref<engine::Transform> rightHandPos;
    engine::Ref<engine::Transform> leftHandPos;
    engine::Ref<engine::Transform> rightFootPos;
    engine::Ref<engine::Transform> leftFootPos;
    engine::Ref<engine::Animator> animator;

    void FindAllMissingReferences();
    void Reset() { FindAllMissingReferences(); }
    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
};

// Turns a cycle's crank and pedals with its speed, every physics step (on the crank object).
class BikeControl;
class Padel : public engine::Component {
    SKY_COMPONENT(Padel, engine::Component)
public:
    engine::Ref<BikeControl> BikeControlInstance;
    engine::Ref<engine::Transform> pedalLeft;
    engine::Ref<engine::Transform> pedalRight;

    // Degrees each part turns in a step at that speed and gear (v / 6 forward, -v / 2 in
    // reverse, nothing at rest or rolling backward).
    static float StepDegrees(float speed, int gear);
    void FixedUpdate() override;
};
