// The helicopter's and the horse's boarding machines of DriveVehicle: armed at their own
// entry triggers, paced by the "Driving" layer like the two-wheeler's, with the player seated
// as a kinematic child of the seat and the mount as the current player and camera target.
#include "vehicles/DriveVehicle.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerMovement.hpp"
#include "player/UnitAnimator.hpp"
#include "vehicles/CycleCharacterIKController.hpp"
#include "vehicles/HandleTriggerTypeCopter.hpp"
#include "vehicles/HandleTriggerTypeHorse.hpp"
#include "vehicles/HelicopterControls.hpp"
#include "vehicles/HorseController.hpp"
#include "vehicles/ILevelOwner.hpp"
#include "vehicles/TwoWheelerHandReferences.hpp"
#include "vehicles/VehicleReport.hpp"
#include "weapons/Drakmor/WeaponController.hpp"
#include "weapons/PlayerShootingController.hpp"

#include <stdexcept>

namespace {
// Used both as the seated player's local rotation, so the player faces the way the seat does, and
// as the second argument of YawOnly on leaving.
const engine::Quaternion kSeatRotation{1, 0, 0, 0};

// Adds the mount's status, and a helicopter's health if it has any, to the report. The extra
// object is taken by value, so the caller's copy is not changed, but a "status" key passed in is
// overwritten. A null mount fails both casts and is reported with no object.
void Note(const char* what, engine::Component* mount, engine::Json extra = engine::Json::object()) {
    if (auto* copter = dynamic_cast<HelicopterControls*>(mount)) {
        extra["status"] = engine::EnumToString(copter->vehicleStatus);
        if (HealthSystem* health = copter->Health()) extra["health"] = health->CurrentHp;
    }
    if (auto* horse = dynamic_cast<HorseController*>(mount)) extra["status"] = engine::EnumToString(horse->vehicleStatus);
    VehicleReport::Note(what, mount ? mount->gameObject() : nullptr, extra);
}
}  // namespace

// ---------------------------------------------------------------- arming

bool DriveVehicle::HandleMountDetection(engine::GameObject* go) {
    // The tag alone decides the return value: a tagged object without the marker component still
    // returns true, and arming then does nothing because the marker is null.
    if (go->CompareTag("HandleTriggerCopter")) {
        // The marker of the trigger stood in now: a remembered one would be another side's.
        handleTriggerTypeOnTriggerCopter = go->GetComponent<HandleTriggerTypeCopter>();
        VehiclePickerButtonCheckCondition();
        // One machine at a time: while any of the four flags is set, the input is ignored, so the
        // references and the seat of a running machine are not replaced halfway.
        if (EnterInput() && !gettingOnCar && !gettingOnBike && !gettingOnCopter && !gettingOnHorse)
            ArmCopter(handleTriggerTypeOnTriggerCopter.get());
        return true;
    }
    if (go->CompareTag("HandleTriggerHorse")) {
        handleTriggerTypeOnTriggerHorse = go->GetComponent<HandleTriggerTypeHorse>();
        VehiclePickerButtonCheckCondition();
        if (EnterInput() && !gettingOnCar && !gettingOnBike && !gettingOnCopter && !gettingOnHorse)
            ArmHorse(handleTriggerTypeOnTriggerHorse.get());
        return true;
    }
    return false;
}

// Only records what GetInCopter will need and raises the flag; the player is not moved or parented
// here. A null marker, or one without a helicopter, returns before anything is written, so the
// earlier references stay whole.
void DriveVehicle::ArmCopter(HandleTriggerTypeCopter* marker) {
    HelicopterControls* copter = marker ? marker->HelicopterControlsInstance() : nullptr;
    if (!copter) return;
    helicopterControls = copter;
    handleTriggerCopter = marker;
    vehicleHandlerInTrigger = marker->vehicleHandleType;
    // The same sitPoint field serves the helicopter and the horse, so it must be set on each
    // arming; the first step compares the player's parent with it.
    sitPoint = copter->sitPoint;
    gettingOnCar = false;
    gettingOnBike = false;
    gettingOnCopter = true;
    ShowButton(false);
}

// The horse's counterpart of ArmCopter: it fills the references that GetOnHorse throws without,
// and leaves them untouched when the marker leads to no horse.
void DriveVehicle::ArmHorse(HandleTriggerTypeHorse* marker) {
    HorseController* horse = marker ? marker->HorseControllerInstance() : nullptr;
    if (!horse) return;
    horseController = horse;
    handleTriggerHorse = marker;
    vehicleHandlerInTrigger = marker->vehicleHandleType;
    sitPoint = horse->sitPoint;
    gettingOnCar = false;
    gettingOnBike = false;
    gettingOnCopter = false;
    gettingOnHorse = true;
    ShowButton(false);
}

// ---------------------------------------------------------------- shared steps

void DriveVehicle::TakeOnMount(CurrentPlayerStateEnum mode, engine::Component* mount) {
    // The one-time part of boarding. Its callers run it only while the player's parent is not yet
    // the seat, and ParentUnderSeat below is what ends that condition.
    PlayerCharacterScriptsContainer* player = Player();
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    // Read before SetState further down replaces it; afterwards the shooting mode the player came
    // from could no longer be seen here.
    const CurrentPlayerStateEnum state = scene ? scene->CurrentPlayer().State() : CurrentPlayerStateEnum::TPCombatMode;
    if (state == CurrentPlayerStateEnum::TPShootingMode) {
        GameSignals::ShootingModeRequested().Invoke(false);
        SetAnimatorLayer(CurrentPlayerStateEnum::TPCombatMode, true);
    } else {
        SetAnimatorLayer(mode, false);
    }
    if (scene) scene->CurrentPlayer().SetState(mode);
    // A mount that still hangs under a level owner is moved to the scene root, so that it and the
    // player about to be parented under its seat no longer belong to that level.
    if (mount && mount->GetComponentInParent<ILevelOwner>(true)) {
        mount->transform()->SetParent(nullptr, true);
        AmbrelDebugExtensions::LogError("Vehicle Pushed Out Of Level");
    }
    ParentUnderSeat();
    if (!player) return;
    // The on-foot movement, combat and shooting are stopped before the body goes kinematic, so
    // they don't compete with the machine, which moves the transform directly from here on.
    if (player->playerMovement) player->playerMovement->PreDisable();
    if (player->playerCombat) player->playerCombat->SetEnabled(false);
    if (player->shootingController) player->shootingController->SetEnabled(false);
    ComponentsStatus(false);
}

// Called once, at the change to Sit, when the boarding animation has finished. Without a mount
// nothing happens at all: no change of current player, no event and no camera change.
void DriveVehicle::BecomeCurrentPlayerOn(engine::Component* mount, engine::Transform* lookAt, CameraState camera) {
    if (!mount) return;
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        scene->CurrentPlayer().ChangeCurrentPlayer(mount->transform(), CurrentPlayerStateEnum::None, lookAt);
    GameSignals::ControlsPanelToggleRequested().Invoke();
    onVehicleGetInCallBackEvent.Invoke();
    if (CM_CameraController* rig = CM_CameraController::Instance()) rig->SetCurrentCameraState(camera);
}

// Shared end of both machines. The flag of the chosen mount is cleared and its status goes back to
// Idle, so the next boarding starts from the walk to the handle. The mount references are kept, as
// the gravity call and the closing report still use them.
void DriveVehicle::LeaveMount(bool copter) {
    if (copter) gettingOnCopter = false;
    else gettingOnHorse = false;
    // Unparent first, then find the ground, and only then give the body its dynamics back: in
    // another order the player would still be carried by the seat, or would start falling before
    // being placed.
    transform()->SetParent(nullptr, true);
    StandOnGround();
    onVehicleGetOutCallBackEvent.Invoke();
    ComponentsStatus(true);
    // Keeps only the heading. A player leaving a mount that is pitched or rolled would otherwise
    // stand tilted by the same angle.
    transform()->SetRotation(PlayerAdvanceController::YawOnly(transform()->rotation(), kSeatRotation));
    engine::Component* mount = copter ? static_cast<engine::Component*>(helicopterControls.get())
                                      : static_cast<engine::Component*>(horseController.get());
    if (copter) {
        playerCopterStatus = PlayerCopterStatus::Idle;
        // Gravity returns later, so a helicopter left in the air hangs there a while first.
        if (HelicopterControls* heli = helicopterControls.get()) heli->Invoke("SetGravity", kCopterGravityDelay);
    } else {
        playerHorseStatus = PlayerHorseStatus::Idle;
    }
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    // LastState decides the mode on foot: with TPShootingMode the signal below carries true and
    // shooting resumes, with TPCombatMode it carries false.
    const CurrentPlayerStateEnum last = scene ? scene->CurrentPlayer().LastState() : CurrentPlayerStateEnum::TPCombatMode;
    if (scene && (last == CurrentPlayerStateEnum::TPCombatMode || last == CurrentPlayerStateEnum::TPShootingMode)) {
        scene->CurrentPlayer().ChangeCurrentPlayer(transform(), CurrentPlayerStateEnum::None);
        GameSignals::ShootingModeRequested().Invoke(last == CurrentPlayerStateEnum::TPShootingMode);
    } else if (scene) {
        // Any other earlier state still comes back on foot, in close combat.
        scene->CurrentPlayer().ChangeCurrentPlayer(transform(), CurrentPlayerStateEnum::None);
        GameSignals::ShootingModeRequested().Invoke(false);
    }
    Note(copter ? "helicopter left" : "horse left", mount);
}

// ---------------------------------------------------------------- the helicopter

void DriveVehicle::GetInCopter() {
    // Runs one step of the helicopter machine per call: Idle walks to the handle, GettingOn slides
    // into the seat, Sit waits for the exit request, GettingOff walks back. Without a player it
    // returns quietly.
    PlayerCharacterScriptsContainer* player = Player();
    if (!player) return;
    HelicopterControls* copter = helicopterControls.get();
    HandleTriggerTypeCopter* marker = handleTriggerCopter.get();
    // Thrown rather than ignored, so that the step counts as failed; after maxFailedSteps such
    // frames in a row the machine is given up and the player is back on foot.
    if (!copter || !marker) throw std::runtime_error("helicopter boarding without its helicopter");
    // Progress of the animation on the driving layer, where 1 is a full pass. The steps below are
    // timed by it and not by seconds.
    const float t = LayerTime();
    engine::Transform* seat = sitPoint.get();
    engine::Transform* handle = marker->transform();
    UnitAnimator* hub = player->unitAnimator.get();
    switch (playerCopterStatus) {
    case PlayerCopterStatus::Idle:
        // True only on the first step after arming. Example: the player leaves, which schedules
        // gravity in 10 seconds, and boards again after 4; the pending call is cancelled here and
        // doesn't fire 6 seconds into the new flight.
        if (transform()->parent() != seat) {
            // Back on board before the gravity came back: that call would drop a flown helicopter.
            copter->CancelInvoke("SetGravity");
            TakeOnMount(CurrentPlayerStateEnum::CopterFlying, copter);
            Note("helicopter boarding", copter);
        }
        // The handle's position is read again on each step, so the player follows it if the
        // helicopter moves. At 250 degrees per second a half turn takes about 0.72 seconds.
        MoveToward(handle->position(), 3);
        TurnToward(handle->rotation(), 250);
        if (Arrived(handle->position(), handle->rotation())) {
            NormalizeCurrentAnimationNormalizedTime();
            playerCopterStatus = PlayerCopterStatus::GettingOn;
            WriteStatus("BikeStatus", 1);
            if (hub) hub->SetAnimatorBool("DriveBike", true);
            // The helicopter borrows the two-wheeler's animations, which have two sides: any
            // handle type other than Left, Back included, plays the right-hand one.
            if (player->animator)
                player->animator->Play(vehicleHandlerInTrigger == VehicleHandleType::Left ? "Drive Bike Left" : "Drive Bike Right",
                                       layerIndexOnAnimator, 0.f);
        }
        break;
    case PlayerCopterStatus::GettingOn:
        // For the first 0.4 of the animation the player stays at the handle; the slide to the seat
        // fills the rest.
        if (t > 0.4f && seat) {
            MoveToward(seat->position(), 3);
            TurnToward(seat->rotation(), 250);
        }
        // Control passes over only when the animation is complete; until then vehicleStatus is not
        // set to Player.
        if (t >= 1) {
            playerCopterStatus = PlayerCopterStatus::Sit;
            WriteStatus("BikeStatus", 2);
            BecomeCurrentPlayerOn(copter, copter->cameraLookAtTarget.get(), CameraState::HelicopterCamera);
            copter->vehicleStatus = VehicleStatus::Player;
            Note("helicopter entered", copter);
        }
        break;
    case PlayerCopterStatus::Sit:
        copter->vehicleStatus = VehicleStatus::Player;
        // Checked on each seated frame, so a weapon controller switched off elsewhere comes back
        // on while the player sits here.
        if (Drakmor::WeaponController* rack = copter->weaponController.get(); rack && !rack->isActive()) rack->SetIsActive(true);
        // Pinned again each frame: this removes whatever distance was left from the slide and any
        // drift during the ride.
        transform()->SetLocalPosition({0, 0, 0});
        transform()->SetLocalRotation(kSeatRotation);
        if (t >= 1 && ExitInput()) {
            playerCopterStatus = PlayerCopterStatus::GettingOff;
            WriteStatus("BikeStatus", 3);
            copter->vehicleStatus = VehicleStatus::EmptyOn;
            // Must come after the switch-on above, which may have run in this same frame. The next
            // step is GettingOff, so nothing here turns the weapons on again.
            if (Drakmor::WeaponController* rack = copter->weaponController.get(); rack && rack->isActive())
                rack->SetIsActive(false);
            Note("helicopter exit started", copter);
        }
        break;
    case PlayerCopterStatus::GettingOff:
        // The later threshold is tested first because it also satisfies the earlier one. At 0.5
        // the player moves towards the handle; at 0.85 the mount is left.
        if (t > 0.8f) {
            LeaveMount(true);
            // Cleared here as well as in the branch below, since a long frame can jump from under
            // 0.4 to over 0.8 and miss that branch.
            if (hub) hub->SetAnimatorBool("DriveBike", false);
        } else if (t > 0.4f) {
            MoveToward(handle->position(), 3);
            TurnToward(handle->rotation(), 250);
            if (hub) hub->SetAnimatorBool("DriveBike", false);
        }
        break;
    }
}

// ---------------------------------------------------------------- the horse

void DriveVehicle::GetOnHorse() {
    // Same four steps as GetInCopter and the same BikeStatus values 1 to 3, but with the horse's
    // own animations, three mounting sides and the rider's hand grips.
    PlayerCharacterScriptsContainer* player = Player();
    if (!player) return;
    HorseController* horse = horseController.get();
    HandleTriggerTypeHorse* marker = handleTriggerHorse.get();
    if (!horse || !marker) throw std::runtime_error("horse mounting without its horse");
    const float t = LayerTime();
    engine::Transform* seat = sitPoint.get();
    engine::Transform* handle = marker->transform();
    UnitAnimator* hub = player->unitAnimator.get();
    switch (playerHorseStatus) {
    case PlayerHorseStatus::Idle:
        // As with the helicopter, the parent check lets TakeOnMount run once; the following Idle
        // frames only walk and turn.
        if (transform()->parent() != seat) {
            TakeOnMount(CurrentPlayerStateEnum::HorseRidding, horse);
            Note("horse mounting", horse);
        }
        MoveToward(handle->position(), 3);
        TurnToward(handle->rotation(), 250);
        if (Arrived(handle->position(), handle->rotation())) {
            NormalizeCurrentAnimationNormalizedTime();
            playerHorseStatus = PlayerHorseStatus::GettingOn;
            WriteStatus("BikeStatus", 1);
            if (hub) hub->SetAnimatorBool("RideOnHorse", true);
            // The animator's own numbering of the sides, not the marker's.
            int side = 0;
            const char* state = "Mount Horse From Left";
            // The comma joins two assignments under one if, so the number and the animation name
            // stay paired: Right gives 1, Back gives 2, and anything else keeps 0 with the
            // left-hand mount.
            if (vehicleHandlerInTrigger == VehicleHandleType::Right) side = 1, state = "Mount Horse From Right";
            else if (vehicleHandlerInTrigger == VehicleHandleType::Back) side = 2, state = "Mount Horse From Back";
            if (hub) hub->SetAnimatorInt("HorseEnterancePosition", side);
            if (player->animator) player->animator->Play(state, layerIndexOnAnimator, 0.f);
            Note("horse mount started", horse, {{"side", engine::EnumToString(vehicleHandlerInTrigger)}, {"HorseEnterancePosition", side}, {"animation", state}});
        }
        break;
    case PlayerHorseStatus::GettingOn:
        if (t > 0.4f && seat) {
            MoveToward(seat->position(), 3);
            TurnToward(seat->rotation(), 250);
        }
        if (t >= 1) {
            playerHorseStatus = PlayerHorseStatus::Sit;
            WriteStatus("BikeStatus", 2);
            BecomeCurrentPlayerOn(horse, horse->cameraLookAtTarget.get(), CameraState::HorseRidding);
            // Both parts are optional: a horse without grips, or a rider without the posture
            // controller, is still ridden. The grips are assigned before UpdateTwoWheelerType so
            // that it runs with this horse's set.
            if (auto* grips = horse->GetComponent<TwoWheelerHandReferences>())
                if (CycleCharacterIKController* posture = RiderPosture()) {
                    posture->twoWheelerHandReferences = grips;
                    posture->UpdateTwoWheelerType();
                }
            horse->vehicleStatus = VehicleStatus::Player;
            Note("horse mounted", horse);
        }
        break;
    case PlayerHorseStatus::Sit:
        horse->vehicleStatus = VehicleStatus::Player;
        transform()->SetLocalPosition({0, 0, 0});
        transform()->SetLocalRotation(kSeatRotation);
        // A tenth of the seated animation is enough to ask to get off.
        if (t >= 0.1f && ExitInput()) {
            playerHorseStatus = PlayerHorseStatus::GettingOff;
            WriteStatus("BikeStatus", 3);
            // The status leaves Player as the dismount starts, not when it ends, and the Sit step
            // that would set it back no longer runs.
            horse->vehicleStatus = VehicleStatus::EmptyOn;
            Note("horse dismount started", horse);
        }
        break;
    case PlayerHorseStatus::GettingOff:
        if (t > 0.8f) {
            LeaveMount(false);
        } else if (t > 0.4f) {
            // The player is still a child of the seat here, and is unparented only past 0.8 in
            // LeaveMount; the hands are released during this walk back to the handle.
            MoveToward(handle->position(), 3);
            TurnToward(handle->rotation(), 250);
            if (hub) hub->SetAnimatorBool("RideOnHorse", false);
            ReleaseHandReferences();
        }
        break;
    }
}
