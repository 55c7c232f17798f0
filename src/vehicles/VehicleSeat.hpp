#pragma once
// The seat of a car or a two-wheeler: the seat point, the non-player driver seated there
// (chosen, created, held in place and, when the seat is emptied, sent out or killed) and the
// flags with which the spawner, the damage controller and the player's entry set it up.
// `CarComponents` adds the doors, `BikeComponents` the bike's own driver list.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine
class HandleTriggerType;
class VehicleScriptsContainer;

struct CameraViewSetting {
    SKY_RECORD(CameraViewSetting)
public:
    std::vector<engine::Ref<engine::Transform>> cameraViews;
    float distance = 5;
    float height = 1;
    float Angle = 20;
};

class VehicleSeat : public engine::Component {
    SKY_COMPONENT(VehicleSeat, engine::Component)
public:
    engine::Ref<HandleTriggerType> handleTrigger;
    engine::Ref<engine::Transform> sitPoint;
    bool doEjectDriverOnStopPoint = true;
    bool doOverridePassengers = false;
    std::vector<engine::TemplateRef> passengersToInstantiate;
    int currentPassengerToInstantiateCount = 0;
    engine::TemplateRef _driverPrefab;
    engine::Ref<engine::GameObject> driverInstance;
    engine::Vector3 driverPositionOffset{0, -0.2f, 0};
    std::vector<engine::AudioClipPtr> deathSoundClips;
    CameraViewSetting cameraViewSetting;
    // A driver is held in the seat; false empties it on the next frame.
    bool driving = true;
    bool instantiateDriverOnStart = false;
    bool doDisablePickupSystem = false;
    // The colliders and bodies of a driver being turned into a ragdoll.
    std::vector<engine::Ref<engine::Collider>> Colliders;
    std::vector<engine::Ref<engine::Rigidbody>> Rigidbodies;

    VehicleScriptsContainer* VehicleScriptsContainerInstance();
    // The driver template, chosen once for the vehicle's life; empty when no list offers one.
    const engine::TemplateRef& driver();
    // Seats a non-player driver (made from `driver` when the seat is empty).
    void PlayerOutOfVehicle();
    // Nobody drives any more, at once (the vehicle is being destroyed).
    void EmptyDriverSeat() {
        driverInstance = nullptr;
        driving = false;
    }

    void Start() override;
    void Update() override;

protected:
    // The template names this kind of vehicle draws its drivers from.
    virtual const std::vector<std::string>* DriverNames() const;
    // A seat emptied with a driver still in it: the car may let the driver walk out.
    virtual void EmptySeat();
    // A driver has just been put in the seat.
    virtual void Seated(engine::GameObject* seatedDriver) {}
    // The seated driver dies: into a ragdoll (or limp bodies), a death sound, gone after 10 s.
    void DriverDeath(engine::Transform* placeAt);

private:
    engine::Ref<VehicleScriptsContainer> registry_;
};
