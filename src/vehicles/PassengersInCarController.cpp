/*
 * Fills a vehicle's seats with characters, holds them in place and releases them again. Start runs
 * InitPassengers, which has SeatNew pick a template through driver(), instantiate it, record it in
 * the seat and parent it there; Update then sets the pose anew each frame. Leaving goes through
 * PopPassenger to the seat's RemovePassenger, which starts the exit and frees the seat. Each
 * seat's flag and reference and the shared currentPassengersCount describe the same state, so
 * seats should be changed through the push, pop and clear methods rather than directly.
 */
#include "vehicles/PassengersInCarController.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIDriveVehicle.hpp"
#include "population/AIVehicle.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/HandleTriggerType.hpp"
#include "vehicles/VehicleControl.hpp"
#include "vehicles/VehicleReport.hpp"

SKY_DEFINE_RECORD(PassengerPositionInCar) {
    using P = PassengerPositionInCar;
    r.Field("sittingPosition", &P::sittingPosition);
    r.Field("targetPositionToGetOut", &P::targetPositionToGetOut);
    r.Field("isPositionOccopied", &P::isPositionOccopied);
    r.Field("passenger", &P::passenger);
}

SKY_DEFINE_COMPONENT(PassengersInCarController) {
    using P = PassengersInCarController;
    r.Field("doOverridePassengers", &P::doOverridePassengers);
    r.Field("passengersToInstantiate", &P::passengersToInstantiate);
    r.Field("currentPassengerToInstantiateCount", &P::currentPassengerToInstantiateCount);
    r.Field("driverPositionOffset", &P::driverPositionOffset);
    r.Field("passengersToContain", &P::passengersToContain);
    r.Field("currentPassengersCount", &P::currentPassengersCount);
    r.Field("currentPassengersSittingPositionsList", &P::currentPassengersSittingPositionsList);
    r.Method("InitPassengers", &P::InitPassengers);
    r.Method("SmartInitPassengers", &P::SmartInitPassengers);
    r.Method("ClearAllPassengers", &P::ClearAllPassengers);
    r.Method("DestroyAllPassengers", &P::DestroyAllPassengers);
    r.Method("PopOnePassenger", &P::PopOnePassenger);
    r.Method("PopAllPassenger", &P::PopAllPassenger);
}

// Only records the occupant. Parenting and posing are left to the caller, as SeatNew does.
void PassengerPositionInCar::AddPassenger(engine::GameObject* who) {
    passenger = who;
    isPositionOccopied = true;
}

// Forgets the occupant without destroying it, so a caller that wants it gone must destroy it
// first, while the reference still exists.
void PassengerPositionInCar::ClearPassenger() {
    passenger = nullptr;
    isPositionOccopied = false;
}

// The pose is local, so it means the seat's own place only once the occupant is parented to
// sittingPosition. The quaternion is the identity, which lines the occupant up with the seat.
void PassengerPositionInCar::UpdateTransforms(const engine::Vector3& offset) {
    if (!passenger) return;
    passenger->transform()->SetLocalPosition(offset);
    passenger->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

bool PassengerPositionInCar::RemovePassenger(const engine::Vector3& offset) {
    if (!passenger || !isPositionOccopied) return false;
    engine::GameObject* who = passenger.get();
    if (auto* seat = who->GetComponent<AIDriveVehicle>()) {
        // A seat without an exit marker lets its occupant out on the right; only a marker of type
        // Left changes that.
        const bool right = !targetPositionToGetOut || targetPositionToGetOut->vehicleHandleType != VehicleHandleType::Left;
        seat->GetOutOfVehicleAnimator(offset, right);
        AIAdvanceController* brain = who->GetComponent<AIAdvanceController>();
        // The identity is read from the character and not from the vehicle. An officer who gets
        // out is entered in the chase's list and count together, so both have to be undone
        // together as well.
        if (brain && brain->defaultAIIdentity == AIIdentity::Police)
            if (PoliceChaseController* chase = PoliceChaseController::Instance()) {
                chase->policeMenInstancedList.emplace_back(who);
                ++chase->policeMenChasing;
            }
    }
    const engine::Vector3 at = who->transform()->position();
    engine::Report::Note("passenger got out",
                         {{"name", who->name},
                          {"position", {at.x, at.y, at.z}},
                          {"right", !targetPositionToGetOut ||
                                        targetPositionToGetOut->vehicleHandleType != VehicleHandleType::Left}});
    // Done last, since the exit and the report above still need the occupant and its marker.
    ClearPassenger();
    return true;
}

// Looked up on first use and then cached; while nothing is found, each call searches again.
VehicleScriptsContainer* PassengersInCarController::VehicleScriptsContainerInstance() {
    if (!_vehicleScriptsContainer) _vehicleScriptsContainer = GetComponent<VehicleScriptsContainer>();
    return _vehicleScriptsContainer.get();
}

// Every path also stores its result in _driverPrefab. An unset template means that nobody is
// available, and SeatNew then leaves the seat empty. The call is not a plain getter: with the own
// list it moves the turn on, and otherwise it draws a new random pick.
engine::TemplateRef PassengersInCarController::driver() {
    if (doOverridePassengers) {
        if (passengersToInstantiate.empty()) return _driverPrefab = {};
        // The counter is a reflected field and may hold any number, so it is brought back into
        // range before it is used as an index.
        if (currentPassengerToInstantiateCount < 0 ||
            currentPassengerToInstantiateCount >= static_cast<int>(passengersToInstantiate.size()))
            currentPassengerToInstantiateCount = 0;
        _driverPrefab = passengersToInstantiate[static_cast<size_t>(currentPassengerToInstantiateCount)];
        // Points at the next entry for the following call. With three templates the picks run 0,
        // 1, 2, 0, and the turn carries on when the seats are filled again.
        currentPassengerToInstantiateCount =
            (currentPassengerToInstantiateCount + 1) % static_cast<int>(passengersToInstantiate.size());
        return _driverPrefab;
    }
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    // A vehicle without a registry or without an aIVehicle counts as ordinary traffic.
    const bool police = registry && registry->aIVehicle && registry->aIVehicle->aIIdentity == AIIdentity::Police;
    if (!police) {
        AIContoller* population = AIContoller::Instance();
        const auto* names = population ? &population->humansPrefabsStrings : nullptr;
        if (!names || names->empty()) return _driverPrefab = {};
        return _driverPrefab = {(*names)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names->size())))]};
    }
    PoliceChaseController* chase = PoliceChaseController::Instance();
    if (!chase) return _driverPrefab = {};
    const auto& officers = chase->currentLevelPoliceMenPrefabs();
    if (officers.empty()) return _driverPrefab = {};
    return _driverPrefab = officers[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(officers.size())))];
}

void PassengersInCarController::Start() { InitPassengers(); }

// Can leave the seat empty, when no template is available or instantiation yields nothing; callers
// simply go on to the next seat. The index must be valid, because the seat is accessed directly
// after the push.
void PassengersInCarController::SeatNew(size_t i) {
    const engine::TemplateRef pick = driver();
    if (!pick.IsSet()) return;
    engine::GameObject* who = engine::Assets::Instantiate(pick, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    if (!who) return;
    PushPassenger(who, static_cast<int>(i));
    PassengerPositionInCar& seat = currentPassengersSittingPositionsList[i];
    // Parented before the pose is set, since UpdateTransforms writes local values that would
    // otherwise refer to the old parent.
    if (seat.sittingPosition) who->transform()->SetParent(seat.sittingPosition.get(), false);
    seat.UpdateTransforms(driverPositionOffset);
    if (auto* brain = who->GetComponent<AIAdvanceController>()) brain->currentAIBehavior = AIBehavior::Driving;
}

// Starts over: present occupants are destroyed, then the first seats are filled in list order.
void PassengersInCarController::InitPassengers() {
    ClearAllPassengers();
    // Negative values are raised to 0 before the cast, as a negative int would become a huge
    // size_t. With three seats, a wish for 5 gives 3 and a wish for -1 gives 0.
    const size_t seats = std::min(static_cast<size_t>(std::max(passengersToContain, 0)),
                                  currentPassengersSittingPositionsList.size());
    for (size_t i = 0; i < seats; ++i) SeatNew(i);
}

// Tops up instead of starting over: occupants already seated stay. With three seats, two wanted
// and seat 0 taken, only seat 1 is filled, because the count then reaches 2 and ends the loop.
void PassengersInCarController::SmartInitPassengers() {
    for (size_t i = 0; i < currentPassengersSittingPositionsList.size() && currentPassengersCount < passengersToContain; ++i) {
        const PassengerPositionInCar& seat = currentPassengersSittingPositionsList[i];
        if (seat.isPositionOccopied && seat.passenger) continue;
        SeatNew(i);
    }
}

void PassengersInCarController::ClearAllPassengers() {
    for (auto& seat : currentPassengersSittingPositionsList) {
        // Destroyed before the seat is cleared, as clearing drops the reference. The seat is reset
        // even if its occupant no longer exists.
        if (seat.passenger) engine::Destroy(seat.passenger.get());
        seat.ClearPassenger();
    }
    currentPassengersCount = 0;
}

// Destroys the characters but leaves the seat flags and the count as they are; ClearAllPassengers
// is the one that also frees the seats.
void PassengersInCarController::DestroyAllPassengers() {
    for (auto& seat : currentPassengersSittingPositionsList)
        if (seat.passenger) engine::Destroy(seat.passenger.get());
}

// Takes the first free seat. When the vehicle is full the call does nothing and gives no sign of
// it, so the character stays the caller's concern.
void PassengersInCarController::PushPassenger(engine::GameObject* passenger) {
    if (currentPassengersCount >= passengersToContain) return;
    for (auto& seat : currentPassengersSittingPositionsList) {
        if (seat.isPositionOccopied) continue;
        seat.AddPassenger(passenger);
        ++currentPassengersCount;
        return;
    }
}

// Checks the index only, not the flag or passengersToContain. The caller has to choose a free
// seat, since the count goes up in any case.
void PassengersInCarController::PushPassenger(engine::GameObject* passenger, int seatIndex) {
    if (seatIndex < 0 || static_cast<size_t>(seatIndex) >= currentPassengersSittingPositionsList.size()) return;
    currentPassengersSittingPositionsList[static_cast<size_t>(seatIndex)].AddPassenger(passenger);
    ++currentPassengersCount;
}

void PassengersInCarController::ReplacePassengerAt(engine::GameObject* passenger, int seatIndex) {
    if (seatIndex >= 0 && static_cast<size_t>(seatIndex) < currentPassengersSittingPositionsList.size() &&
        currentPassengersSittingPositionsList[static_cast<size_t>(seatIndex)].isPositionOccopied) {
        // The seat stays occupied, so the count does not change. The former occupant is neither
        // destroyed nor let out.
        currentPassengersSittingPositionsList[static_cast<size_t>(seatIndex)].passenger = passenger;
        return;
    }
    // An empty or invalid seat falls back to the first free one, which need not be seatIndex.
    PushPassenger(passenger);
}

void PassengersInCarController::PopPassenger(int seatIndex) {
    if (currentPassengersCount <= 0 || seatIndex < 0 ||
        static_cast<size_t>(seatIndex) >= currentPassengersSittingPositionsList.size())
        return;
    // The count drops only if somebody really left, which keeps it in step with the seats.
    if (currentPassengersSittingPositionsList[static_cast<size_t>(seatIndex)].RemovePassenger(driverPositionOffset))
        --currentPassengersCount;
}

void PassengersInCarController::PopOnePassenger() {
    for (size_t i = 0; i < currentPassengersSittingPositionsList.size(); ++i)
        if (currentPassengersSittingPositionsList[i].isPositionOccopied) {
            PopPassenger(static_cast<int>(i));
            return;
        }
}

void PassengersInCarController::PopAllPassenger() {
    // Noted before anyone leaves, while the count still covers all occupants; the driver is not
    // part of it.
    VehicleReport::Note("occupants got out", gameObject(), {{"occupants", currentPassengersCount}});
    if (VehicleScriptsContainer* registry = VehicleScriptsContainerInstance()) {
        // The driver goes first, with the flag set before the removal is called. A vehicle without
        // a registry skips this step, and its occupants still get out.
        if (CarComponents* seat = registry->fourWheeler.carComponents.get()) seat->isCharacterOutFromPlayer = true;
        if (VehicleControl* car = registry->fourWheeler.vehicleControl.get()) car->RemoveDriverFromVehicle();
    }
    for (size_t i = 0; i < currentPassengersSittingPositionsList.size(); ++i)
        if (currentPassengersSittingPositionsList[i].isPositionOccopied) PopPassenger(static_cast<int>(i));
}

void PassengersInCarController::Update() {
    // Repeated each frame so that nothing that moves an occupant, such as its animation, carries
    // it off the seat; a changed driverPositionOffset also shows at once.
    for (auto& seat : currentPassengersSittingPositionsList)
        if (seat.isPositionOccopied && seat.passenger) seat.UpdateTransforms(driverPositionOffset);
}
