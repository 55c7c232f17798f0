#pragma once
// Stunt and racing levels. The level root carries `StuntModeController` (the computer racers,
// started along `vehiclePath` on the player's first vehicle entry in a racing level) and a
// `CheckPointsController` above the numbered `CheckPointTrigger`s. Every vehicle that takes part
// carries a `VehicleCheckPointController`: it keeps the highest checkpoint passed and respawns
// there 3 m up when it falls into a `DeathColliderStuntMode` (the player's vehicle three times;
// the fourth fall kills). `CoinsRotator` spins the course's coins.
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/render/Renderer.hpp"

#include <string>
#include <vector>

class CheckPointTrigger;
class DriveVehicle;
class VehicleCheckPointController;
class VehicleScriptsContainer;
class VehiclePath;

// Shows one of the course's messages in the large HUD text ("CHECK POINT!", "RESPAWNING!").
void ShowStuntMessage(const std::string& message);

class StuntModeController : public Singleton<StuntModeController> {
    SKY_COMPONENT(StuntModeController, Singleton<StuntModeController>)
public:
    std::vector<engine::Ref<VehicleCheckPointController>> vehicleCheckPointController;
    engine::Ref<VehicleScriptsContainer> AIVehicleScript;
    engine::Ref<VehiclePath> vehiclePath;
    bool isStuntModeLoadCalled = false;

    // On every vehicle entry of the player; acts the first time only.
    void StartStuntMode();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<DriveVehicle> entrySource_;
};

class CheckPointsController : public Singleton<CheckPointsController> {
    SKY_COMPONENT(CheckPointsController, Singleton<CheckPointsController>)
public:
    int currentCheckPointsCount = 0;
    std::vector<engine::Ref<CheckPointTrigger>> checkpointTriggers;
    bool doInitializeAllCheckPointsOnStart = true;

    // Numbers the checkpoints below it 0, 1, 2 ... in depth-first child order.
    void InitializeAllCheckPoints();

    void Start() override;
};

// On a checkpoint; its collider is a trigger tagged "CheckPoint".
class CheckPointTrigger : public engine::Component {
    SKY_COMPONENT(CheckPointTrigger, engine::Component)
public:
    int checkPointId = 0;
    engine::Ref<engine::Renderer> meshRenderer;

    void Awake() override;
};

class VehicleCheckPointController : public engine::Component {
    SKY_COMPONENT(VehicleCheckPointController, engine::Component)
public:
    engine::Vector3 initialPosition{0, 0, 0};
    engine::Quaternion initialRotation{1, 0, 0, 0};
    engine::Ref<CheckPointTrigger> lastCheckPointTriggered;
    int respawnChances = 3;
    bool isDeadEventCalled = false;

    VehicleScriptsContainer* VehicleScriptsContainerInstance();
    bool IsDrivenByPlayer();
    // Called by a death zone.
    void RespawnOnLastCheckPoint();
    // The last checkpoint (or the start) raised by 3 m.
    void SetPositionAndRotation();

    // A respawn under way takes no second fall (a car has more than one collider in the zone).
    bool isRespawning() const { return respawning_; }

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    static constexpr float kRespawnHeight = 3.f;
    static constexpr float kRacerRespawnDelay = 0.2f;

private:
    void PassCheckPoint(CheckPointTrigger* checkpoint);
    void Respawned(bool byFade);
    engine::Routine RacerBackAfterDelay();
    static CheckPointTrigger* CheckPointOf(engine::Collider* other);
    engine::Ref<VehicleScriptsContainer> _vehicleScriptsContainer;
    bool respawning_ = false;
    // The checkpoint a respawn dropped the vehicle onto: falling through it again is no new
    // passing (its "CHECK POINT!" would hide "RESPAWNING!"), until the vehicle has left it.
    engine::Ref<CheckPointTrigger> respawnedOn_;
    // The checkpoint the vehicle is in and how many of its colliders are.
    engine::Ref<CheckPointTrigger> inside_;
    int insideCount_ = 0;
};

// A trigger volume under the course.
class DeathColliderStuntMode : public engine::Component {
    SKY_COMPONENT(DeathColliderStuntMode, engine::Component)
public:
    engine::Ref<VehicleCheckPointController> vehicleCheckPointController;
    bool isDeadEventCalled = false;

    void OnTriggerEnter(engine::Collider* other) override;
};

class CoinsRotator : public engine::Component {
    SKY_COMPONENT(CoinsRotator, engine::Component)
public:
    std::vector<engine::Ref<engine::Transform>> coins;

    void Start() override;
    void Update() override;

    static constexpr float kDegreesPerSecond = 100.f;
};

// The player's death by a fall: health gone (not by the player) and the camera lets go.
void KillPlayerByFall(const char* why, const std::string& zone);
