/*
 * Chooses, creates, holds and releases the driver of a vehicle that the player is not driving. The
 * template picked by driver() is instantiated under the seat point by PlayerOutOfVehicle, and
 * Update pins the instance there for as long as driving is true. Once driving goes false with a
 * driver still present, the next Update calls EmptySeat, which by default kills the driver through
 * DriverDeath and forgets it. The methods meet in two fields, driverInstance and driving, and
 * subclasses change the behaviour through DriverNames, Seated and EmptySeat.
 */
#include "vehicles/VehicleSeat.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIDriveVehicle.hpp"
#include "population/AIVehicle.hpp"
#include "population/PoliceChaseController.hpp"
#include "population/RagdollDataContainer.hpp"
#include "vehicles/HandleTriggerType.hpp"
#include "vehicles/VehicleReport.hpp"

SKY_DEFINE_RECORD(CameraViewSetting) {
    r.Field("cameraViews", &CameraViewSetting::cameraViews);
    r.Field("distance", &CameraViewSetting::distance);
    r.Field("height", &CameraViewSetting::height);
    r.Field("Angle", &CameraViewSetting::Angle);
}

SKY_DEFINE_COMPONENT(VehicleSeat) {
    using S = VehicleSeat;
    r.Field("handleTrigger", &S::handleTrigger);
    r.Field("sitPoint", &S::sitPoint);
    r.Field("doEjectDriverOnStopPoint", &S::doEjectDriverOnStopPoint);
    r.Field("doOverridePassengers", &S::doOverridePassengers);
    r.Field("passengersToInstantiate", &S::passengersToInstantiate);
    r.Field("currentPassengerToInstantiateCount", &S::currentPassengerToInstantiateCount);
    r.Field("_driverPrefab", &S::_driverPrefab);
    r.Field("driverInstance", &S::driverInstance);
    r.Field("driverPositionOffset", &S::driverPositionOffset);
    r.Field("deathSoundClips", &S::deathSoundClips);
    r.Field("cameraViewSetting", &S::cameraViewSetting);
    r.Field("driving", &S::driving);
    r.Field("instantiateDriverOnStart", &S::instantiateDriverOnStart);
    r.Field("doDisablePickupSystem", &S::doDisablePickupSystem);
    r.Field("Colliders", &S::Colliders);
    r.Field("Rigidbodies", &S::Rigidbodies);
    r.Method("PlayerOutOfVehicle", &S::PlayerOutOfVehicle);
}

namespace {

// A uniform pick from a scene list, or null when the list is empty.
template <class T>
const T* RandomEntry(const std::vector<T>& list) {
    // An empty list has no valid index, so it is turned away before the draw. The result points
    // into the list itself and must be used before the list changes.
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

engine::Vector3 PositionOf(engine::GameObject* go) { return go ? go->transform()->position() : engine::Vector3{}; }

}  // namespace

VehicleScriptsContainer* VehicleSeat::VehicleScriptsContainerInstance() {
    // The component is looked up on first use and then kept. A failed lookup is not remembered, so
    // the next call tries again.
    if (!registry_) registry_ = GetComponent<VehicleScriptsContainer>();
    return registry_.get();
}

const std::vector<std::string>* VehicleSeat::DriverNames() const {
    AIContoller* population = AIContoller::Instance();
    return population ? &population->humansPrefabsStrings : nullptr;
}

// The sources are tried in a fixed order: a template already set, the vehicle's own list, a police
// officer, then a name from DriverNames. The choice is stored in _driverPrefab, which makes it
// stick. When a source offers nothing the field stays unset and a later call chooses again. The
// returned reference is to that field, not to a copy.
const engine::TemplateRef& VehicleSeat::driver() {
    if (_driverPrefab.IsSet()) return _driverPrefab;
    if (doOverridePassengers) {
        if (passengersToInstantiate.empty()) return _driverPrefab;
        // The index is a reflected field and may not fit the list, so a value outside it starts
        // again at 0.
        if (currentPassengerToInstantiateCount < 0 ||
            currentPassengerToInstantiateCount >= static_cast<int>(passengersToInstantiate.size()))
            currentPassengerToInstantiateCount = 0;
        _driverPrefab = passengersToInstantiate[static_cast<size_t>(currentPassengerToInstantiateCount)];
        // The index moves on only when a choice is made. With three templates and an index of 2,
        // the last one is taken and the index wraps to (2 + 1) % 3 = 0.
        currentPassengerToInstantiateCount =
            (currentPassengerToInstantiateCount + 1) % static_cast<int>(passengersToInstantiate.size());
        return _driverPrefab;
    }
    // A police vehicle seats a police man of the current wanted level.
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    if (registry && registry->aIVehicle && registry->aIVehicle->aIIdentity == AIIdentity::Police) {
        // A police vehicle never falls through to the ordinary names: without a chase controller
        // or with an empty officer list, the template stays unset and the seat stays empty.
        PoliceChaseController* chase = PoliceChaseController::Instance();
        const std::vector<engine::TemplateRef>* officers = chase ? &chase->currentLevelPoliceMenPrefabs() : nullptr;
        if (const engine::TemplateRef* officer = officers ? RandomEntry(*officers) : nullptr) _driverPrefab = *officer;
        return _driverPrefab;
    }
    const std::vector<std::string>* names = DriverNames();
    // Only the name is filled in here, while the branches above copy a whole template.
    if (const std::string* name = names ? RandomEntry(*names) : nullptr) _driverPrefab.name = *name;
    return _driverPrefab;
}

void VehicleSeat::PlayerOutOfVehicle() {
    // A driver already in the seat is reused. A new one sets driving only after it has been
    // created, so a missing template or a failed instantiation leaves both fields as they were.
    if (!driverInstance) {
        const engine::TemplateRef& made = driver();
        if (!made.IsSet()) return;
        engine::GameObject* seated = engine::Assets::Instantiate(made, engine::Vector3{}, engine::Quaternion(1, 0, 0, 0));
        if (!seated) return;
        driving = true;
        seated->transform()->SetParent(sitPoint ? sitPoint.get() : transform(), false);
        driverInstance = seated;
    } else {
        driving = true;
    }
    engine::Transform* t = driverInstance->transform();
    // The pose is reset for new and reused drivers alike, relative to the seat point, or to the
    // vehicle itself when there is none.
    t->SetLocalPosition(driverPositionOffset);
    t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    // The hook runs before the activation below, so a reused driver that was switched off gets its
    // subclass setup while still inactive.
    Seated(driverInstance.get());
    if (!driverInstance->activeSelf()) driverInstance->SetActive(true);
}

void VehicleSeat::Start() {
    if (instantiateDriverOnStart) PlayerOutOfVehicle();
    if (doDisablePickupSystem)
        for (HandleTriggerType* handle : gameObject()->GetComponentsInChildren<HandleTriggerType>(true))
            handle->gameObject()->SetActive(false);
}

void VehicleSeat::Update() {
    if (!driverInstance) return;
    // The local pose is written again every frame, so whatever else moved the driver cannot make
    // it drift out of the seat.
    if (driving) {
        engine::Transform* t = driverInstance->transform();
        t->SetLocalPosition(driverPositionOffset);
        t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        return;
    }
    // Reached only with a driver present and driving false. EmptyDriverSeat clears both fields, so
    // a seat emptied that way causes no death here.
    EmptySeat();
}

void VehicleSeat::EmptySeat() {
    // DriverDeath reads driverInstance, so the reference may be cleared only after it returns.
    DriverDeath(nullptr);
    driverInstance = nullptr;
}

void VehicleSeat::DriverDeath(engine::Transform* placeAt) {
    engine::GameObject* seated = driverInstance.get();
    if (!seated) return;
    // With a placeAt the body is moved there before any physics takes over; with null it dies
    // where it sits.
    if (placeAt) {
        seated->transform()->SetPosition(placeAt->position());
        seated->transform()->SetRotation(placeAt->rotation());
    }
    if (auto* ragdoll = seated->GetComponent<RagdollDataContainer>()) {
        // A driver with ragdoll data is thrown by its own ragdoll, pushed away from the player.
        const engine::AudioClipPtr* clip = RandomEntry(deathSoundClips);
        // An empty clip list passes a null clip to the ragdoll.
        ragdoll->EnableRagdoll(clip ? *clip : nullptr, -1.f, false);
    } else {
        // Without ragdoll data the body is made limp by hand: its rigidbodies are handed to
        // physics, its colliders enabled and, further down, its animator disabled so that
        // animation does not hold the pose.
        for (engine::Rigidbody* body : seated->GetComponentsInChildren<engine::Rigidbody>(true)) body->isKinematic = false;
        for (engine::Collider* collider : seated->GetComponentsInChildren<engine::Collider>(true))
            collider->SetEnabled(true);
        if (auto* voice = seated->GetComponent<engine::AudioSource>())
            if (const engine::AudioClipPtr* clip = RandomEntry(deathSoundClips)) voice->PlayOneShot(*clip);
        if (auto* animator = seated->GetComponent<engine::Animator>()) animator->SetEnabled(false);
        // Detaching keeps the world pose and leaves the body behind, so it neither rides along
        // with the vehicle nor goes away with it.
        seated->transform()->SetParent(nullptr, true);
        engine::Destroy(seated, 10.f);
    }
    // The destruction above is delayed by 10 seconds, so the limp body's name and position can
    // still be read for the note.
    const engine::Vector3 at = PositionOf(seated);
    VehicleReport::Note("driver killed", gameObject(), {{"driver", seated->name}, {"driverPosition", {at.x, at.y, at.z}}});
}
