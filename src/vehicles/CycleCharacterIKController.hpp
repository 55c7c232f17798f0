#pragma once
// The rider's posture on whatever it rides (a two-wheeler, a gadget, the horse): hands and
// feet pinned to the ridden object's grip points in the animation's IK pass, and the riding
// animations fed with the two-wheeler's speed, steering and ground contact. On the player the
// boarding machine hands it the grip points; a non-player rider finds them among its parents
// and does no work while its body is out of sight. It never moves the rider itself.
#include "engine/Reflect.hpp"
#include "engine/animation/AnimationTypes.hpp"

class BikeControl;
class DistanceFromPlayerController;
class TwoWheelerHandReferences;
namespace engine {
class Animator;
class Transform;
}  // namespace engine

class CycleCharacterIKController : public engine::Component {
    SKY_COMPONENT(CycleCharacterIKController, engine::Component)
public:
    engine::Ref<TwoWheelerHandReferences> twoWheelerHandReferences;
    engine::Ref<DistanceFromPlayerController> distanceFromFlayerController;
    bool isPlayer = false;
    engine::Ref<engine::Animator> animator;
    float _speed = 0;
    bool isVehicleTypeSetted = false;
    bool isIkActive = true;

    // The two-wheeler of the grip points' object, found once and kept until they are cleared.
    BikeControl* BikeControlInstance();

    // The kind of ridden object to the animations ("TwoWheelerType" for the player,
    // "MotorBikeType" for every rider).
    void UpdateTwoWheelerType();
    // Pedalled and pushed kinds ride the cycle animations ("DriveCycle").
    void SetControlsToTwoWheeler();
    void ResetTwoWheelerControls();
    // The weight rules by signed speed: a cycle lets go of a grip and pedals riding backward
    // or standing, a skateboard's pushing foot leaves the board while moving.
    void SettingCycleIKWeight();
    void SettingSkateBoardIKWeight();
    void SetIKWeight(engine::AvatarIKGoal goal, float value);
    void SetIKTransform(engine::AvatarIKGoal goal, const engine::Transform* target);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    void FindMissingReferences();
    bool RiderSeen() const;
    bool ReferencesLive() const;
    engine::Ref<BikeControl> _bikeScript;
};
