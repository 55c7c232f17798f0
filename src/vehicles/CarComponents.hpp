#pragma once
// The seat of a car with its two doors: live copies of the template's doors that can be
// knocked off and restored, and a seated driver who walks out alive when the player pulls
// it out (`isCharacterOutFromPlayer`) or dies when the car empties it otherwise.
#include "vehicles/VehicleSeat.hpp"

class CarComponents : public VehicleSeat {
    SKY_COMPONENT(CarComponents, VehicleSeat)
public:
    engine::Ref<engine::Transform> rightDoor;
    engine::Ref<engine::Transform> leftDoor;
    engine::Ref<engine::Transform> rightDoorInstanced;
    engine::Ref<engine::Transform> leftDoorInstanced;
    bool isCharacterOutFromPlayer = false;

    // Makes (or restores) the live doors.
    void GenerateDoorsInstances();
    // Bound to the entry and exit animations' events.
    void OpenLeftDoor();
    void CloseLeftDoor();
    void SetDriverModeToDriving() {}

    void Awake() override;

protected:
    void EmptySeat() override;
    // A car's driver sits in the brain's Driving behaviour.
    void Seated(engine::GameObject* seatedDriver) override;
};
