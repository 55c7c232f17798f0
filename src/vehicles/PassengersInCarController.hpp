#pragma once
// The extra seats of a non-player vehicle: fills them with non-player characters, keeps them
// posed in their seats and lets them out on demand (a police car that has caught up lets its
// officers join the chase on foot). The seated driver belongs to the car's seat component.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <vector>

class HandleTriggerType;
class VehicleScriptsContainer;

// One seat.
struct PassengerPositionInCar {
    SKY_RECORD(PassengerPositionInCar)
public:
    engine::Ref<engine::Transform> sittingPosition;
    // The entry marker on the side this occupant gets out.
    engine::Ref<HandleTriggerType> targetPositionToGetOut;
    bool isPositionOccopied = false;
    engine::Ref<engine::GameObject> passenger;

    void AddPassenger(engine::GameObject* who);
    void ClearPassenger();
    // The occupant gets out; false when the seat held nobody.
    bool RemovePassenger(const engine::Vector3& offset);
    void UpdateTransforms(const engine::Vector3& offset);
};

class PassengersInCarController : public engine::Component {
    SKY_COMPONENT(PassengersInCarController, engine::Component)
public:
    bool doOverridePassengers = false;
    std::vector<engine::TemplateRef> passengersToInstantiate;
    int currentPassengerToInstantiateCount = 0;
    engine::TemplateRef _driverPrefab;
    engine::Vector3 driverPositionOffset{0, -0.2f, 0};
    // How many occupants the vehicle carries (at most the number of seats).
    int passengersToContain = 0;
    int currentPassengersCount = 0;
    std::vector<PassengerPositionInCar> currentPassengersSittingPositionsList{3};

    VehicleScriptsContainer* VehicleScriptsContainerInstance();
    // The template of the next occupant: the own list in turn, a pedestrian for traffic, a
    // police man of the current star level for police.
    engine::TemplateRef driver();
    void InitPassengers();
    void SmartInitPassengers();
    void ClearAllPassengers();
    void DestroyAllPassengers();
    void PushPassenger(engine::GameObject* passenger);
    void PushPassenger(engine::GameObject* passenger, int seatIndex);
    void ReplacePassengerAt(engine::GameObject* passenger, int seatIndex);
    void PopPassenger(int seatIndex);
    void PopOnePassenger();
    // The driver and every occupant out.
    void PopAllPassenger();

    void Start() override;
    void Update() override;

private:
    // An occupant made from `driver` and seated in seat i.
    void SeatNew(size_t i);
    engine::Ref<VehicleScriptsContainer> _vehicleScriptsContainer;
};
