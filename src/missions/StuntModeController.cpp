/*
 * Runs a stunt level's race, its checkpoints, its falls and its spinning coins. The player getting
 * into a vehicle starts the racers that come before his in the hierarchy. Each vehicle then tracks
 * its own progress from trigger events, comparing the ids that the checkpoints were numbered with.
 * A death zone hands a fallen vehicle back to its own controller, which returns it to the last
 * checkpoint: the player behind a fade and for one respawn chance, a racer after a delay and for
 * free. A player without chances, or on foot, is killed instead.
 */
#include "missions/StuntModeController.hpp"

#include "core/base/CoroutineExtensions.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/scene/waitAndDestroy.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Text.hpp"
#include "missions/AddCoinsOnObjectDisable.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerReport.hpp"
#include "population/AIVehicle.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/VehiclePath.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "vehicles/VehicleReport.hpp"

SKY_DEFINE_COMPONENT(StuntModeController) {
    using S = StuntModeController;
    Singleton<S>::ReflectSingleton(r);
    r.Field("vehicleCheckPointController", &S::vehicleCheckPointController);
    r.Field("AIVehicleScript", &S::AIVehicleScript);
    r.Field("vehiclePath", &S::vehiclePath);
    r.Field("isStuntModeLoadCalled", &S::isStuntModeLoadCalled);
    r.Method("StartStuntMode", &S::StartStuntMode);
}

SKY_DEFINE_COMPONENT(CheckPointsController) {
    using C = CheckPointsController;
    Singleton<C>::ReflectSingleton(r);
    r.Field("currentCheckPointsCount", &C::currentCheckPointsCount);
    r.Field("checkpointTriggers", &C::checkpointTriggers);
    r.Field("doInitializeAllCheckPointsOnStart", &C::doInitializeAllCheckPointsOnStart);
    r.Method("InitializeAllCheckPoints", &C::InitializeAllCheckPoints);
}

SKY_DEFINE_COMPONENT(CheckPointTrigger) {
    r.Field("checkPointId", &CheckPointTrigger::checkPointId);
    r.Field("meshRenderer", &CheckPointTrigger::meshRenderer);
}

SKY_DEFINE_COMPONENT(VehicleCheckPointController) {
    using V = VehicleCheckPointController;
    r.Field("initialPosition", &V::initialPosition);
    r.Field("initialRotation", &V::initialRotation);
    r.Field("lastCheckPointTriggered", &V::lastCheckPointTriggered);
    r.Field("respawnChances", &V::respawnChances);
    r.Field("isDeadEventCalled", &V::isDeadEventCalled);
    r.Method("RespawnOnLastCheckPoint", &V::RespawnOnLastCheckPoint);
    r.Method("SetPositionAndRotation", &V::SetPositionAndRotation);
}

SKY_DEFINE_COMPONENT(DeathColliderStuntMode) {
    r.Field("vehicleCheckPointController", &DeathColliderStuntMode::vehicleCheckPointController);
    r.Field("isDeadEventCalled", &DeathColliderStuntMode::isDeadEventCalled);
}

SKY_DEFINE_COMPONENT(CoinsRotator) { r.Field("coins", &CoinsRotator::coins); }

namespace {
engine::Json Where(const engine::Vector3& p) { return engine::Json::array({p.x, p.y, p.z}); }
}  // namespace

// The text is shared with the mission reward, so a message can be dropped to protect a reward
// still to pay. Without the text object the message only goes to the report.
void ShowStuntMessage(const std::string& message) {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    engine::Text* text = ui ? ui->missionPassedTextWithReward.get() : nullptr;
    if (!text) {
        engine::Report::Note("stunt message", {{"text", message}});
        return;
    }
    // "MISSION PASSED!" with its reward still to pay keeps the text.
    if (auto* pay = text->GetComponent<AddCoinsOnObjectDisable>(); pay && pay->coinsToAdd != 0.f && text->gameObject()->activeSelf())
        return;
    engine::Report::Note("stunt message", {{"text", message}});
    text->SetText(message);
    // Shown afresh, so its hiding wait starts again for this message (the one still pending from
    // an earlier showing would hide this one early).
    text->gameObject()->SetActive(false);
    if (auto* hide = text->GetComponent<waitAndDestroy>()) hide->CancelInvoke("DestroyGameObject");
    text->gameObject()->SetActive(true);
}

// Deals the damage, then takes the camera's follow target away and refreshes its settings. Each
// step is skipped if its object is missing, but the report is written in any case.
void KillPlayerByFall(const char* why, const std::string& zone) {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (HealthSystem* health = player ? player->healthSystem.get() : nullptr) health->SubstractHealth(999999, false);
    if (CM_CameraController* rig = CM_CameraController::Instance()) {
        rig->SetFollowTransform(nullptr, false);
        rig->UpdateCameraSettings();
    }
    PlayerReport::Note("player killed by fall", {{"why", why}, {"zone", zone}});
}

// ---------------------------------------------------------------- the racers

void StuntModeController::Start() { ShowStuntMessage("PICK SUITABLE VEHICLE!"); }

void StuntModeController::OnEnable() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    DriveVehicle* entry = player ? player->driveVehicle.get() : nullptr;
    if (!entry) return;
    // Kept so that OnDisable removes the listener from the same object it was added to, whatever
    // the player singleton returns by then.
    entrySource_ = entry;
    // The last argument is the owner that RemoveListeners(this) looks for; without it the listener
    // could not be taken off again.
    entry->onVehicleGetInCallBackEvent.AddListener([self = engine::Ref<StuntModeController>(this)] {
        if (self) self->StartStuntMode();
    }, this);
}

void StuntModeController::OnDisable() {
    // The player (and his entry events) may already be gone with the scene.
    if (DriveVehicle* entry = entrySource_.get()) entry->onVehicleGetInCallBackEvent.RemoveListeners(this);
    entrySource_ = nullptr;
}

void StuntModeController::StartStuntMode() {
    if (isStuntModeLoadCalled) return;
    // Set before the checks below, so a call that fails them also counts as the one start, and
    // later vehicle entries do nothing.
    isStuntModeLoadCalled = true;
    GameStateController* state = GameStateController::Instance();
    const bool racing = state && state->CurrentSelectedMode == GameModeType::Racing;
    if (!racing || !vehiclePath) {
        engine::Report::Note("racers not started", {{"level", gameObject()->name}, {"racing", racing},
                                                    {"path", static_cast<bool>(vehiclePath)}});
        return;
    }
    // Whatever the list held from the data is replaced by the racers found below this object.
    // Their order decides who starts.
    vehicleCheckPointController.clear();
    for (VehicleCheckPointController* racer : gameObject()->GetComponentsInChildren<VehicleCheckPointController>())
        vehicleCheckPointController.emplace_back(racer);
    // With racers A, B and C in that order and the player in B, A is started, the loop stops at B
    // and C is not touched, so the report says 1. If the player is in none of them, every racer
    // with a registry is started.
    int started = 0;
    for (auto& racer : vehicleCheckPointController) {
        VehicleScriptsContainer* registry = racer ? racer->VehicleScriptsContainerInstance() : nullptr;
        if (!registry) continue;
        AIVehicleScript = registry;
        AIVehicle* driver = registry->aIVehicle.get();
        // The racers after the one the player took stay parked.
        if (driver && driver->vehicleStatus == VehicleStatus::Player) break;
        if (driver) driver->AIAccelSmoothnessValue = driver->forwardSpeed;
        // This component is switched off for racers, and nothing in this file switches it on
        // again.
        if (DistanceFromPlayerController* culling = registry->distanceFromPlayerController.get()) {
            culling->isAIGeneratedByCreateAI = false;
            culling->distanceFromPlayerValue = 0;
            culling->SetEnabled(false);
            culling->vehicle = true;
            culling->human = false;
        }
        // Bikes and cars keep their driver settings in different components; the eject option is
        // set for cars only.
        if (registry->vehicleType == VehicleType::TwoWheeler) {
            if (BikeComponents* seat = registry->twoWheeler.bikeComponents.get()) seat->instantiateDriverOnStart = true;
        } else if (CarComponents* seat = registry->fourWheeler.carComponents.get()) {
            seat->doEjectDriverOnStopPoint = true;
            seat->instantiateDriverOnStart = true;
        }
        AIVehiclePathFollower* follower = registry->aiVehiclePathFollower.get();
        // The registry's reference may be unset, so the vehicle itself is searched before the
        // racer goes without a follower.
        if (!follower) follower = registry->GetComponent<AIVehiclePathFollower>();
        if (follower) {
            follower->SetEnabled(true);
            // The path has to be assigned before CalculateNodes, so that the nodes are worked out
            // for this level's path.
            follower->vehiclePathToFollow = vehiclePath;
            follower->CalculateNodes();
        }
        if (driver) {
            driver->aIIdentity = AIIdentity::Public;
            driver->vehicleStatus = VehicleStatus::FollowingPath;
        }
        if (CM_CameraConfig* camera = registry->cameraConfig.get()) {
            camera->targetedPlayerState = CurrentPlayerStateEnum::Driving;
            camera->forceOverrideValues = true;
        }
        if (HealthSystem* health = registry->healthSystem.get()) health->Init();
        ++started;
        VehicleReport::Note("racer started", registry->gameObject());
    }
    engine::Report::Note("racers started", {{"level", gameObject()->name}, {"racers", started}});
}

// ---------------------------------------------------------------- checkpoints

void CheckPointsController::Start() {
    if (doInitializeAllCheckPointsOnStart) InitializeAllCheckPoints();
}

// Ids follow the order in which the child search returns the checkpoints: four of them get 0 to 3,
// replacing ids from the data. Reordering the children therefore changes which checkpoint counts
// as further on.
void CheckPointsController::InitializeAllCheckPoints() {
    checkpointTriggers.clear();
    for (CheckPointTrigger* checkpoint : gameObject()->GetComponentsInChildren<CheckPointTrigger>())
        checkpointTriggers.emplace_back(checkpoint);
    currentCheckPointsCount = static_cast<int>(checkpointTriggers.size());
    for (int i = 0; i < currentCheckPointsCount; ++i) checkpointTriggers[static_cast<size_t>(i)]->checkPointId = i;
}

void CheckPointTrigger::Awake() {
    // A marker set in the data is kept; the search only fills an empty reference.
    if (!meshRenderer) meshRenderer = gameObject()->GetComponentInChildren<engine::Renderer>(true);
}

// Looked up on first use and kept. A failed lookup is not remembered, so the next call tries
// again.
VehicleScriptsContainer* VehicleCheckPointController::VehicleScriptsContainerInstance() {
    if (!_vehicleScriptsContainer) _vehicleScriptsContainer = GetComponent<VehicleScriptsContainer>();
    return _vehicleScriptsContainer.get();
}

// Read afresh from the driver's status at each call, since a parked racer becomes the player's
// vehicle when he takes it.
bool VehicleCheckPointController::IsDrivenByPlayer() {
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    AIVehicle* driver = registry ? registry->aIVehicle.get() : GetComponent<AIVehicle>();
    return driver && driver->vehicleStatus == VehicleStatus::Player;
}

void VehicleCheckPointController::Start() {
    // The respawn pose for as long as no checkpoint has been passed.
    initialPosition = transform()->position();
    initialRotation = transform()->rotation();
}

CheckPointTrigger* VehicleCheckPointController::CheckPointOf(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("CheckPoint")) return nullptr;
    return other->gameObject()->GetComponent<CheckPointTrigger>();
}

void VehicleCheckPointController::OnTriggerEnter(engine::Collider* other) {
    CheckPointTrigger* checkpoint = CheckPointOf(other);
    if (!checkpoint) return;
    // One passing however many of the vehicle's colliders go through.
    const bool already = inside_.get() == checkpoint && insideCount_ > 0;
    // Entering another checkpoint before leaving the first starts a new count. Late exits from the
    // first no longer match inside_ and are ignored, so they cannot spoil it.
    if (inside_.get() != checkpoint) insideCount_ = 0;
    inside_ = checkpoint;
    // Counted before the return below so that entries and exits balance. A car with three
    // colliders counts 1, 2, 3 going in and passes only at the first; the third exit brings the
    // count to 0.
    ++insideCount_;
    if (already || checkpoint == respawnedOn_.get()) return;
    PassCheckPoint(checkpoint);
}

void VehicleCheckPointController::OnTriggerExit(engine::Collider* other) {
    CheckPointTrigger* checkpoint = CheckPointOf(other);
    if (!checkpoint) return;
    // The count goes down only for the checkpoint the vehicle is in, because the left side of the
    // test is evaluated first.
    if (checkpoint == inside_.get() && --insideCount_ <= 0) {
        insideCount_ = 0;
        inside_ = nullptr;
        // Once the last collider has left, the checkpoint it was put back on can be passed again
        // like the others.
        if (checkpoint == respawnedOn_.get()) respawnedOn_ = nullptr;
    }
}

// The first checkpoint touched is accepted whatever its id; after that only a higher id moves the
// progress on. With 2 as the last, 4 is accepted even though 3 was missed, while 1 or 2 changes
// nothing. The part after the player check runs even when the progress did not move.
void VehicleCheckPointController::PassCheckPoint(CheckPointTrigger* checkpoint) {
    const bool player = IsDrivenByPlayer();
    bool advanced = false;
    if (!lastCheckPointTriggered) {
        lastCheckPointTriggered = checkpoint;
        advanced = true;
    } else if (checkpoint->checkPointId > lastCheckPointTriggered->checkPointId) {
        lastCheckPointTriggered = checkpoint;
        advanced = true;
        ShowStuntMessage("CHECK POINT!");
    }
    if (advanced)
        VehicleReport::Note("checkpoint passed", gameObject(), {{"checkpoint", checkpoint->checkPointId},
                                                                {"byPlayer", player},
                                                                {"at", Where(checkpoint->transform()->position())}});
    if (!player) return;
    if (engine::Renderer* marker = checkpoint->meshRenderer.get()) marker->SetEnabled(false);
    ShowStuntMessage("CHECK POINT!");
}

void VehicleCheckPointController::SetPositionAndRotation() {
    // Set before the move, so that the trigger entry the move causes is recognised and not taken
    // for a new passing. It is null when the vehicle goes back to its starting pose.
    respawnedOn_ = lastCheckPointTriggered;
    engine::Vector3 at = initialPosition;
    engine::Quaternion facing = initialRotation;
    if (CheckPointTrigger* checkpoint = lastCheckPointTriggered.get()) {
        at = checkpoint->transform()->position();
        facing = checkpoint->transform()->rotation();
    }
    at.y += kRespawnHeight;
    transform()->SetPositionAndRotation(at, facing);
    // The body gets the same pose as the transform, and its speeds are cleared so that the vehicle
    // does not carry on with the motion of its fall.
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetPosition(at);
        body->SetRotation(facing);
        body->SetVelocity(engine::Vec3::zero);
        body->SetAngularVelocity(engine::Vec3::zero);
    }
}

// respawning_ lets one respawn run at a time, since several colliders of one vehicle can report
// the same fall. It is cleared by Respawned for the player and by RacerBackAfterDelay for a racer.
void VehicleCheckPointController::RespawnOnLastCheckPoint() {
    if (respawning_) return;
    auto* body = GetComponent<engine::Rigidbody>();
    if (!IsDrivenByPlayer()) {
        respawning_ = true;
        // A racer is moved at once and held kinematic there until the delay is over. It spends no
        // chance, so it can come back any number of times.
        if (body) body->isKinematic = true;
        SetPositionAndRotation();
        StartCoroutine(RacerBackAfterDelay());
        return;
    }
    // With three chances the first three falls respawn the vehicle and the fourth kills the
    // player. The flag keeps further falls of this vehicle from killing him again.
    if (respawnChances <= 0) {
        if (isDeadEventCalled) return;
        isDeadEventCalled = true;
        KillPlayerByFall("no respawns left", gameObject()->name);
        return;
    }
    respawning_ = true;
    if (TimeManager* time = TimeManager::Instance()) time->DoSlowmotion(5.f);
    // Stops the fall while the screen darkens; Respawned lets the body go again.
    if (body) body->isKinematic = true;
    FadeInOutController* fader = FadeInOutController::Instance();
    CoroutineExtensions* host = CoroutineExtensions::Instance();
    if (fader) fader->AutoFadeInOut(1.f, 1.f, false);
    // The move waits for a black screen so that the player does not see the jump. It needs the
    // fader, its image and the coroutine host; if one is missing, the vehicle is moved
    // immediately.
    if (fader && host && fader->screenFadeImage) {
        host->ReturnEventWhenScreenIsBlack(fader->screenFadeImage.get(), [self = engine::Ref<VehicleCheckPointController>(this)] {
            if (self) self->Respawned(true);
        });
    } else {
        Respawned(false);
    }
}

// The pose is set while the body is still kinematic, so the simulation resumes from the new place.
// The chance is spent here, on the actual return, and not when the fall is detected.
void VehicleCheckPointController::Respawned(bool byFade) {
    SetPositionAndRotation();
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = false;
    --respawnChances;
    respawning_ = false;
    ShowStuntMessage("RESPAWNING!");
    // Checkpoint -1 in the report means the vehicle went back to its starting pose.
    VehicleReport::Note("vehicle respawned", gameObject(),
                        {{"respawnChances", respawnChances},
                         {"checkpoint", lastCheckPointTriggered ? lastCheckPointTriggered->checkPointId : -1},
                         {"byFade", byFade}});
}

engine::Routine VehicleCheckPointController::RacerBackAfterDelay() {
    co_await engine::WaitForSeconds(kRacerRespawnDelay);
    if (VehicleScriptsContainer* registry = VehicleScriptsContainerInstance())
        if (engine::Rigidbody* body = registry->_rigidBody ? registry->_rigidBody.get() : GetComponent<engine::Rigidbody>())
            body->isKinematic = false;
    // Until this point the death zones ignore the racer and a further respawn request returns at
    // once.
    respawning_ = false;
    VehicleReport::Note("vehicle respawned", gameObject(),
                        {{"checkpoint", lastCheckPointTriggered ? lastCheckPointTriggered->checkPointId : -1},
                         {"byFade", false}});
}

// ---------------------------------------------------------------- death zones and coins

void DeathColliderStuntMode::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::GameObject* go = other->gameObject();
    if (go->CompareTag("Vehicle")) {
        // The tagged collider may sit on a child object, so the controller is looked for among its
        // parents too.
        VehicleCheckPointController* vehicle = go->GetComponentInParent<VehicleCheckPointController>();
        if (!vehicle) return;
        vehicleCheckPointController = vehicle;
        // Stops the vehicle's other colliders from reporting the same fall again, and skips a
        // vehicle whose player has already been killed.
        if (vehicle->isRespawning() || vehicle->isDeadEventCalled) return;
        VehicleReport::Note("vehicle fell", vehicle->gameObject(), {{"zone", gameObject()->name}});
        vehicle->RespawnOnLastCheckPoint();
        return;
    }
    if (go->CompareTag("Player")) {
        // The flag belongs to this zone and is not cleared in this file, so one zone kills a
        // player on foot once.
        if (isDeadEventCalled) return;
        isDeadEventCalled = true;
        KillPlayerByFall("fell on foot", gameObject()->name);
    }
}

// Only direct children are taken, once at the start; a coin added later does not turn.
void CoinsRotator::Start() {
    coins.clear();
    for (int i = 0; i < transform()->childCount(); ++i) coins.emplace_back(transform()->GetChild(i));
}

void CoinsRotator::Update() {
    // Scaled by the frame time, so a coin turns equally far in a second at any frame rate. Coins
    // that no longer exist are passed over in the loop.
    const float step = kDegreesPerSecond * engine::Time::deltaTime();
    for (auto& coin : coins)
        if (coin) coin->Rotate(engine::Vector3(0, step, 0), engine::Space::Self);
}
