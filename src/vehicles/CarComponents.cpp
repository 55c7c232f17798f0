/*
 * Keeps a car's two doors as live copies of hidden template doors and settles what happens to the
 * driver when the seat empties. Awake builds the copies, and calling the same method again
 * restores them, because a copy that is a detachable part is told to recover before anything is
 * copied. The open and close methods turn the left copy and do nothing while it is unset. Emptying
 * the seat branches on isCharacterOutFromPlayer and ends with driverInstance cleared.
 */
#include "vehicles/CarComponents.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIDriveVehicle.hpp"
#include "vehicles/DetachableObject.hpp"
#include "vehicles/HandleTriggerType.hpp"
#include "vehicles/VehicleReport.hpp"

SKY_DEFINE_COMPONENT(CarComponents) {
    using C = CarComponents;
    r.Field("rightDoor", &C::rightDoor);
    r.Field("leftDoor", &C::leftDoor);
    r.Field("rightDoorInstanced", &C::rightDoorInstanced);
    r.Field("leftDoorInstanced", &C::leftDoorInstanced);
    r.Field("isCharacterOutFromPlayer", &C::isCharacterOutFromPlayer);
    r.Method("GenerateDoorsInstances", &C::GenerateDoorsInstances);
    r.Method("OpenLeftDoor", &C::OpenLeftDoor);
    r.Method("CloseLeftDoor", &C::CloseLeftDoor);
    r.Method("SetDriverModeToDriving", &C::SetDriverModeToDriving);
}

void CarComponents::Awake() { GenerateDoorsInstances(); }

void CarComponents::GenerateDoorsInstances() {
    for (engine::Ref<engine::Transform>* live : {&leftDoorInstanced, &rightDoorInstanced})
        if (engine::Transform* door = live->get())
            if (auto* part = door->GetComponent<DetachableObject>()) part->OnRecoverDestroyedVehicle();
    struct Side {
        engine::Ref<engine::Transform>& source;
        engine::Ref<engine::Transform>& live;
    };
    for (Side side : {Side{leftDoor, leftDoorInstanced}, Side{rightDoor, rightDoorInstanced}}) {
        engine::Transform* door = side.source.get();
        // A side that already has its copy is skipped, so repeated calls don't pile up doors. A
        // live reference pointing at the template itself counts as no copy yet and gets replaced.
        if (!door || (side.live && side.live.get() != door)) continue;
        door->gameObject()->SetActive(false);
        // A live copy of the template door, built from the door's own tree beside it.
        engine::GameObject* copy = engine::Assets::CopyTree(door->gameObject(), door->gameObject()->name + " copy",
                                                            door->gameObject()->scene().handle);
        if (!copy) continue;
        // The parent comes first and the pose is written afterwards, so changing the parent cannot
        // shift the copy off the door's place. It is switched on last, already in position.
        copy->transform()->SetParent(door->parent(), false);
        copy->transform()->SetPosition(door->position());
        copy->transform()->SetRotation(door->rotation());
        side.live = copy->transform();
        copy->SetActive(true);
    }
}

void CarComponents::OpenLeftDoor() {
    // The rotation is set, not added, so opening an open door leaves it at 45 degrees.
    if (leftDoorInstanced) leftDoorInstanced->SetLocalRotation(engine::AngleAxis(45, engine::Vec3::up));
}

void CarComponents::CloseLeftDoor() {
    if (leftDoorInstanced) leftDoorInstanced->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

void CarComponents::Seated(engine::GameObject* seatedDriver) {
    if (auto* brain = seatedDriver->GetComponent<AIAdvanceController>()) brain->SetCurrentAIBehavior(AIBehavior::Driving);
}

void CarComponents::EmptySeat() {
    // Needs a driver in the seat, since the reference is used at once.
    engine::GameObject* seated = driverInstance.get();
    AIDriveVehicle* seat = seated->GetComponent<AIDriveVehicle>();
    if (seat && isCharacterOutFromPlayer) {
        // The trigger is handed over before the exit starts, so it is in place when the exit call
        // runs.
        seat->handleTriggerType = handleTrigger;
        seat->GetOutOfVehicleAnimator(driverPositionOffset, false);
        VehicleReport::Note("driver pulled out", gameObject(), {{"driver", seated->name}});
        driverInstance = nullptr;
        return;
    }
    // A driver without AIDriveVehicle skips this and goes straight to DriverDeath, even when the
    // player did the pulling.
    if (seat)
        if (auto* brain = seated->GetComponent<AIAdvanceController>()) brain->PreDeathRagdollOnCarDestruction();
    DriverDeath(handleTrigger ? handleTrigger->transform() : nullptr);
    driverInstance = nullptr;
}
