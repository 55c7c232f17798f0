/*
 * Parks one vehicle at a spot in the level. Start takes a template from carRefFromPrefabs or,
 * failing that, loads a random name from the AIContoller's vehicle list. Both ways end in
 * InstantiateVehicle, the first through the main-thread queue and the second when the load
 * completes. The vehicle becomes a child of the spot and is set up while inactive as empty,
 * switched off and not following a path, then activated.
 */
#include "population/IdleCarPositioningInEnvironmentHandler.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "engine/Assets.hpp"
#include "engine/AsyncOperation.hpp"
#include "engine/GameObject.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Random.hpp"
#include "engine/Routine.hpp"
#include "engine/Transform.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"

SKY_DEFINE_COMPONENT(IdleCarPositioningInEnvironmentHandler) {
    using H = IdleCarPositioningInEnvironmentHandler;
    r.Field("_carPrefab", &H::_carPrefab);
    r.Field("doOverrideCars", &H::doOverrideCars);
    r.Field("carsToInstantiate", &H::carsToInstantiate);
    r.Field("isPoliceCar", &H::isPoliceCar);
    r.Field("currentStarNo", &H::currentStarNo);
    r.Field("carPositionOffset", &H::carPositionOffset);
    r.Field("doReplicateRotations", &H::doReplicateRotations);
    r.Field("doAddVehicleCheckPointScript", &H::doAddVehicleCheckPointScript);
    r.Field("instantiateDriverOnStart", &H::instantiateDriverOnStart);
    r.Field("dontDisableWhenOutOfDistance", &H::dontDisableWhenOutOfDistance);
    r.Field("instantiatedCarInstance", &H::instantiatedCarInstance);
    r.Method("LoadVehiclesFromResourcesAndInstantiate", &H::LoadVehiclesFromResourcesAndInstantiate);
}

// Tries the template already set, then the override list in turn, then a random police vehicle for
// the star number. This is more than a getter: the choice is stored in _carPrefab, so later calls
// return the same one, and the override counter moves on.
engine::TemplateRef IdleCarPositioningInEnvironmentHandler::carRefFromPrefabs() {
    if (_carPrefab.IsSet()) return _carPrefab;
    if (doOverrideCars && !carsToInstantiate.empty()) {
        const int count = static_cast<int>(carsToInstantiate.size());
        // A counter outside the list starts again at 0. With three entries, a counter of 2 picks
        // the third and wraps to 0.
        if (currentCarToInstantiateCount < 0 || currentCarToInstantiateCount >= count) currentCarToInstantiateCount = 0;
        _carPrefab = carsToInstantiate[static_cast<size_t>(currentCarToInstantiateCount)];
        if (++currentCarToInstantiateCount >= count) currentCarToInstantiateCount = 0;
        return _carPrefab;
    }
    if (isPoliceCar) {
        PoliceChaseController* chase = PoliceChaseController::HasInstance() ? PoliceChaseController::Instance() : nullptr;
        // The star number is used directly as an index, so 0 means the first entry. A number out
        // of range or an empty list gives an unset template, and Start turns to the population's
        // names.
        if (chase && currentStarNo >= 0 && static_cast<size_t>(currentStarNo) < chase->policeVehiclesPrefabs.size()) {
            const auto& list = chase->policeVehiclesPrefabs[static_cast<size_t>(currentStarNo)].assetPrefabs;
            if (!list.empty()) {
                _carPrefab = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
                return _carPrefab;
            }
        }
    }
    return {};
}

void IdleCarPositioningInEnvironmentHandler::Start() {
    const engine::TemplateRef chosen = carRefFromPrefabs();
    if (chosen.IsSet()) {
        // The queued work may run after this spot is gone, so it holds a Ref that can be tested
        // instead of a bare this. The template is captured by value because the local ends with
        // Start.
        engine::Ref<IdleCarPositioningInEnvironmentHandler> self(this);
        engine::MainThreadQueue::Enqueue([self, chosen] {
            if (self) self->InstantiateVehicle(chosen);
        });
        return;
    }
    AIContoller* population = AIContoller::HasInstance() ? AIContoller::Instance() : nullptr;
    // The random index below needs at least one name; without any, the spot stays empty.
    if (!population || population->vehiclesPrefabsStrings.empty()) return;
    const auto& names = population->vehiclesPrefabsStrings;
    LoadVehiclesFromResourcesAndInstantiate(names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))]);
}

void IdleCarPositioningInEnvironmentHandler::LoadVehiclesFromResourcesAndInstantiate(const std::string& assetName) {
    if (assetName.empty()) return;
    StartCoroutine(LoadAndInstantiate(assetName));
}

// The name is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
engine::Routine IdleCarPositioningInEnvironmentHandler::LoadAndInstantiate(std::string assetName) {
    engine::AssetRequestPtr request = engine::Assets::LoadTemplateAsync(assetName);
    co_await std::static_pointer_cast<engine::AsyncOperation>(request);
    // A failed load ends here with _carPrefab unchanged and no vehicle made.
    if (!request->found) {
        AmbrelDebugExtensions::LogError("parked vehicle template not found: " + assetName, this);
        co_return;
    }
    _carPrefab.name = assetName;
    InstantiateVehicle(_carPrefab);
}

// Does nothing while an earlier vehicle from this spot still exists, so repeated calls do not
// stack vehicles on top of each other.
void IdleCarPositioningInEnvironmentHandler::InstantiateVehicle(const engine::TemplateRef& prefab) {
    // A spot whose level went away before the queue ran parks nothing: a vehicle made under a
    // dying parent would outlive it with a dangling parent.
    if (!prefab.IsSet() || instantiatedCarInstance || IsDestroying() || gameObject()->IsDestroying()) return;
    // The destroying mark may sit on an ancestor only, so the whole parent chain is checked and
    // not just this object.
    for (engine::Transform* t = transform(); t; t = t->parent())
        if (t->gameObject()->IsDestroying()) return;
    engine::Transform* spot = transform();
    const engine::Quaternion rotation = doReplicateRotations ? spot->rotation() : engine::Quaternion(1, 0, 0, 0);
    // The offset is added without being turned by the spot's rotation: (0, 1, 0) raises the
    // vehicle by 1 even where the spot is tilted.
    engine::GameObject* vehicle = engine::Assets::Instantiate(prefab, spot->position() + carPositionOffset, rotation, spot);
    if (!vehicle) return;
    instantiatedCarInstance = vehicle;
    // Told apart from the same template met elsewhere (a script or a mission naming "Car").
    vehicle->name = "Parked " + std::string(vehicle->name);
    // Kept inactive while the fields below are set, so components enabled by the final SetActive
    // find the parked values and not the template's.
    vehicle->SetActive(false);
    if (doAddVehicleCheckPointScript)
        AmbrelDebugExtensions::LogError("Vehicle check points come with the stunt and racing runs", this);
    // A vehicle without this registry is still parked and activated, but keeps its template's
    // settings.
    if (VehicleScriptsContainer* registry = vehicle->GetComponent<VehicleScriptsContainer>()) {
        AIVehicle* driver = registry->aIVehicle.get();
        if (driver) driver->AIAccelSmoothnessValue = driver->forwardSpeed;
        if (BikeComponents* bike = registry->twoWheeler.bikeComponents.get())
            bike->instantiateDriverOnStart = instantiateDriverOnStart;
        if (CarComponents* car = registry->fourWheeler.carComponents.get()) {
            car->instantiateDriverOnStart = instantiateDriverOnStart;
            car->doEjectDriverOnStopPoint = true;
        }
        if (AIVehiclePathFollower* follower = registry->aiVehiclePathFollower.get()) follower->SetEnabled(false);
        if (DistanceFromPlayerController* culling = registry->distanceFromPlayerController.get()) {
            // Marked as not pooled, so a later removal does not lower currentVehicles, a count
            // this spot never raised.
            culling->isAIGeneratedByCreateAI = false;
            culling->distanceFromPlayerValue = 0;
            // With culling disabled its Update does not run, so the distance stays at the 0 set
            // above and the vehicle keeps reading as near the player.
            culling->SetEnabled(!dontDisableWhenOutOfDistance);
            culling->vehicle = true;
            culling->human = false;
        }
        if (driver) {
            driver->aIIdentity = AIIdentity::Public;
            driver->vehicleStatus = VehicleStatus::EmptyOff;
        }
        if (CM_CameraConfig* camera = registry->cameraConfig.get()) {
            camera->targetedPlayerState = CurrentPlayerStateEnum::Driving;
            camera->forceOverrideValues = true;
        }
        if (HealthSystem* health = registry->healthSystem.get()) health->Init();
    }
    vehicle->SetActive(true);
}
