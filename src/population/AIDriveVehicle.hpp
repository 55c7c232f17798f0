#pragma once
// The driver's seat of a non-player character: keeps it seated while its vehicle carries it
// and, when the player pulls it out, plays the timed get-out: after a short wait the get-out
// animation starts, at 40 % of it the driver leaves the vehicle and slides toward the door
// handle, and at its end it is on its own feet.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <vector>

class AICharacterScriptsContainer;
class HandleTriggerType;
namespace engine {
class Animator;
}

class AIDriveVehicle : public engine::Component {
    SKY_COMPONENT(AIDriveVehicle, engine::Component)
public:
    engine::Ref<AICharacterScriptsContainer> _aiCharacterScriptsContainer;
    int layerIndexOnAnimator = 8;
    bool layerWeightSetted = false;
    std::vector<int> layersToEnable;
    bool isSittingInCar = false;
    bool isGetOutOfVehicleCalled = false;
    float delayInGettingOut = 0.6f;
    engine::Vector3 driverPositionOffset{0, 0, 0};
    bool isGettingKickOutOfVehicle = false;
    engine::Ref<HandleTriggerType> handleTriggerType;

    // Seated again (the brain applies Driving).
    void Init();
    void SittingInCar() { isSittingInCar = true; }
    // The player pulls the driver out; a second call while it is getting out is refused.
    void GetOutOfVehicleAnimator(const engine::Vector3& offset, bool outFromRight);
    // Root motion on and the seated layers weighted, once per reset (the brain's layer pass).
    void AnimationLayerSetter();

    void Update() override;

private:
    AICharacterScriptsContainer* Registry();
    engine::Animator* Animator();
    float LayerTime();
    engine::Routine GetOut(bool outFromRight);
    // The run report says when the driver, out of the vehicle, has walked this far off.
    static constexpr float kWalkedAway = 3.f;
    bool outReported_ = false;
    bool watchingWalk_ = false;
    engine::Vector3 outAt_{0, 0, 0};
};
