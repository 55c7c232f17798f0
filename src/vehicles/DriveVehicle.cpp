/*
 * Takes a player from the handle of a vehicle into its seat, keeps them there and puts them back
 * on foot. Contact with a handle's trigger picks the vehicle and fills the shared references:
 * marker, seat point, door and controllers. After that each Update runs one step of the car or the
 * two-wheeler machine, whichever of gettingOnCar and gettingOnBike is set. The machines are mostly
 * paced by the animator: a state waits for its clip's normalized time, so a state change also
 * rewinds the clip. Instant seating fills the same references and joins the machine at Sit.
 */
#include "vehicles/DriveVehicle.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/Grappling.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerMovement.hpp"
#include "player/PlayerRagdollController.hpp"
#include "player/UnitAnimator.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "population/AIVehicle.hpp"
#include "services/ShowAdsController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/HandleTriggerType.hpp"
#include "vehicles/ILevelOwner.hpp"
#include "vehicles/VehicleControl.hpp"
#include "vehicles/VehicleDrive.hpp"
#include "vehicles/VehicleReport.hpp"
#include "weapons/PlayerShootingController.hpp"

#include <cmath>
#include <exception>

namespace {
using engine::Quaternion;
using engine::Vector3;

// In w, x, y, z order, so no rotation at all. As a local rotation it lines the rider up with the
// seat they are parented to.
const Quaternion kIdentity{1, 0, 0, 0};

// The sign is dropped because q and -q are the same rotation. For unit quaternions the result is
// the cosine of half the angle between them, so the 0.999999 used below accepts a difference of
// about 0.16 degrees.
float AbsDot(const Quaternion& a, const Quaternion& b) {
    return std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
}

// Walks up the parents starting with the child itself, so a transform counts as under itself. A
// null child is under nothing.
bool IsUnder(const engine::Transform* child, const engine::Transform* ancestor) {
    for (const engine::Transform* t = child; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

}  // namespace

SKY_DEFINE_COMPONENT(DriveVehicle) {
    using D = DriveVehicle;
    r.Field("layerIndexOnAnimator", &D::layerIndexOnAnimator);
    r.Field("maximumSpeedToPickVehicle", &D::maximumSpeedToPickVehicle);
    r.Field("layersToEnable", &D::layersToEnable);
    r.Field("maxFailedSteps", &D::maxFailedSteps);
    r.Field("onVehicleGetInCallBackEvent", &D::onVehicleGetInCallBackEvent);
    r.Field("onVehicleGetOutCallBackEvent", &D::onVehicleGetOutCallBackEvent);
    r.Method("GetInCar_PlayerInVehicle", &D::GetInCar_PlayerInVehicle);
    r.Method("GetinBike_PlayerInVehicle", &D::GetinBike_PlayerInVehicle);
    r.Method("RagdollOutOfCar", &D::RagdollOutOfCar);
    r.Method("ResetRootMotion", &D::ResetRootMotion);
    // The method is overloaded; the cast picks the version without arguments, as the name alone
    // would be ambiguous.
    r.Method("VehiclePickerButtonCheckCondition",
             static_cast<void (D::*)()>(&D::VehiclePickerButtonCheckCondition));
}

// ---------------------------------------------------------------- helpers

PlayerCharacterScriptsContainer* DriveVehicle::Player() const {
    // A registry on this very object wins over the shared instance, so a character that carries
    // its own acts on itself. The result can still be null.
    if (auto* own = GetComponent<PlayerCharacterScriptsContainer>()) return own;
    return PlayerCharacterScriptsContainer::Instance();
}

// No vehicle pointer is stored: it is looked up through the current marker, so replacing
// handleTrigger changes the vehicle for each later step. The marker is kept after leaving, which
// lets the leave reports still name the vehicle.
VehicleScriptsContainer* DriveVehicle::Vehicle() const {
    return handleTrigger ? handleTrigger->VehicleScriptsContainerInstance() : nullptr;
}

// How far the layer's clip has played: 0 at its start, 1 once it has run through. With no
// animator, or a layer index out of range, the answer is 0, so a state that waits for a later time
// stays where it is instead of rushing on.
float DriveVehicle::LayerTime() const {
    PlayerCharacterScriptsContainer* player = Player();
    engine::Animator* animator = player ? player->animator.get() : nullptr;
    if (!animator || layerIndexOnAnimator < 0 || layerIndexOnAnimator >= animator->layerCount()) return 0.f;
    return animator->GetCurrentAnimatorStateInfo(layerIndexOnAnimator).normalizedTime;
}

// Plays the clip that is already current again from time 0. Without this a state entered when the
// old clip stood at 1 would find its own waiting time already over on the next step.
void DriveVehicle::NormalizeCurrentAnimationNormalizedTime() {
    PlayerCharacterScriptsContainer* player = Player();
    engine::Animator* animator = player ? player->animator.get() : nullptr;
    if (!animator || layerIndexOnAnimator < 0 || layerIndexOnAnimator >= animator->layerCount()) return;
    animator->Play(animator->GetCurrentAnimatorStateInfo(layerIndexOnAnimator).shortNameHash, layerIndexOnAnimator, 0.f);
}

// The status goes out as a float parameter, and the layer is rewound even if there is no
// unitAnimator to take the number.
void DriveVehicle::WriteStatus(const char* parameter, int value) {
    PlayerCharacterScriptsContainer* player = Player();
    if (UnitAnimator* hub = player ? player->unitAnimator.get() : nullptr)
        hub->SetAnimatorFloat(parameter, static_cast<float>(value));
    NormalizeCurrentAnimationNormalizedTime();
}

// Member and animator change together. The clip time a machine read at the top of its step still
// belongs to the old state; the new state is first judged on the next step.
void DriveVehicle::NextCarState(PlayerCarStatus next) {
    playerCarStatus = next;
    WriteStatus("CarStatus", static_cast<int>(next));
}

void DriveVehicle::NextBikeState(PlayerBikeStatus next) {
    playerBikeStatus = next;
    WriteStatus("BikeStatus", static_cast<int>(next));
}

// In simple mode, or with no input handler, boarding is the F key. Otherwise it is the handler's
// shared driving flag, which stands for the wish to be in a vehicle.
bool DriveVehicle::EnterInput() const {
    InputsHandler* hub = InputsHandler::Instance();
    if (!hub || hub->controlMode == ControlMode::simple) return engine::Input::GetKey(engine::KeyCode::F);
    return InputsHandler::driving;
}

// Same sources as EnterInput, but the flag is read the other way round. In simple mode one key
// both boards and leaves, which is why Sit listens for it only after its clip has run once.
bool DriveVehicle::ExitInput() const {
    InputsHandler* hub = InputsHandler::Instance();
    if (!hub || hub->controlMode == ControlMode::simple) return engine::Input::GetKey(engine::KeyCode::F);
    return !InputsHandler::driving;
}

// Covers one frame's share of the way in world space, so it must be called every frame until done:
// speed 3 with a frame of 0.02 s moves at most 0.06. Done means within 0.00001 units, as the limit
// compares squared distance.
bool DriveVehicle::MoveToward(const Vector3& target, float speed) {
    engine::Transform* t = transform();
    t->SetPosition(engine::MoveTowards(t->position(), target, speed * engine::Time::deltaTime()));
    return engine::SqrMagnitude(t->position() - target) < 1e-10f;
}

// One frame's share of a turn: 250 degrees per second with a frame of 0.02 s gives at most 5
// degrees. A rotation already close enough is not written again.
bool DriveVehicle::TurnToward(const Quaternion& target, float degreesPerSecond) {
    engine::Transform* t = transform();
    if (AbsDot(t->rotation(), target) > 0.999999f) return true;
    t->SetRotation(engine::RotateTowards(t->rotation(), target, degreesPerSecond * engine::Time::deltaTime()));
    return AbsDot(t->rotation(), target) > 0.999999f;
}

// Uses the same tolerances as MoveToward and TurnToward, and wants place and heading right at the
// same moment.
bool DriveVehicle::Arrived(const Vector3& target, const Quaternion& rotation) const {
    engine::Transform* t = transform();
    return engine::SqrMagnitude(t->position() - target) < 1e-10f && AbsDot(t->rotation(), rotation) > 0.999999f;
}

// Yaw of the open door in degrees, mirrored between the sides; 0 is the closed door. A back handle
// has no door to swing, so its yaw stays at closed.
float DriveVehicle::DoorYaw() const {
    switch (vehicleHandlerInTrigger) {
    case VehicleHandleType::Left:
        return 45.f;
    case VehicleHandleType::Right:
        return -45.f;
    case VehicleHandleType::Back:
        break;
    }
    return 0.f;
}

// Works on the local rotation, so the door keeps its angle to the body while the vehicle turns.
// One call is one frame's share: at 300 degrees per second the full 45 take 0.15 s.
void DriveVehicle::TurnDoor(float yaw, float degreesPerSecond) {
    if (!door) return;
    const Quaternion target = engine::AngleAxis(yaw, engine::Vec3::up);
    door->SetLocalRotation(engine::RotateTowards(door->localRotation(), target, degreesPerSecond * engine::Time::deltaTime()));
}

void DriveVehicle::PlayDoorSound(bool open) {
    VehicleControl* car = m_VehicleControl.get();
    engine::AudioSource* sound = car ? (open ? car->carSounds.openDoor.get() : car->carSounds.closeDoor.get()) : nullptr;
    vehicle_drive::Play(sound);
}

// Trigger contact asks for the button again and again, so one that is already showing is left
// alone.
void DriveVehicle::ShowButton(bool show) {
    if (!UIObjectsContainer::HasInstance()) return;
    engine::GameObject* button = UIObjectsContainer::Instance()->getInVehicleButton.get();
    if (!button) return;
    if (!show) button->SetActive(false);
    else if (!button->activeSelf()) button->SetActive(true);
}

// False makes the body kinematic and switches the capsule off, so physics does not push the
// character about while the machine places it; true gives both back. GetinBike also reads the
// capsule's enabled state to tell whether boarding has begun.
void DriveVehicle::ComponentsStatus(bool active) {
    PlayerCharacterScriptsContainer* player = Player();
    if (!player) return;
    if (player->_rigidBody) player->_rigidBody->isKinematic = !active;
    if (player->capsuleCollider) player->capsuleCollider->SetEnabled(active);
}

// The three fields are the input of UpdateLayers, so they have to be written before it is called.
void DriveVehicle::SetAnimatorLayer(CurrentPlayerStateEnum mode, bool applyRootMotion) {
    PlayerCharacterScriptsContainer* player = Player();
    PlayerAdvanceController* modes = player ? player->playerAdvanceController.get() : nullptr;
    if (!modes) return;
    modes->stateToSetToAnimator = mode;
    modes->doApplyRootMotion = applyRootMotion;
    modes->layersToEnable = layersToEnable;
    modes->UpdateLayers();
}

// ---------------------------------------------------------------- boarding

void DriveVehicle::ParentUnderSeat() {
    // The world pose is kept, so the character does not jump; later steps bring it to the seat.
    // Root motion goes off because those steps write the transform themselves. Without a seat
    // point neither happens.
    if (!sitPoint) return;
    transform()->SetParent(sitPoint.get(), true);
    PlayerCharacterScriptsContainer* player = Player();
    if (PlayerAdvanceController* modes = player ? player->playerAdvanceController.get() : nullptr)
        modes->SetApplyRootMotion(false);
}

// The part of boarding that must happen once: ends the earlier mode, marks the player as driving,
// frees the vehicle from its level, and stops movement, combat and shooting. Callers guard it so
// that it does not run again on each Idle step. parentAndRootMotion is false for a crashed
// two-wheeler, where the player must stay free of it while it is lifted.
void DriveVehicle::TakeOnBoard(bool twoWheeler, bool parentAndRootMotion) {
    PlayerCharacterScriptsContainer* player = Player();
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    const CurrentPlayerStateEnum state = scene ? scene->CurrentPlayer().State() : CurrentPlayerStateEnum::TPCombatMode;
    // Shooting, and swimming when boarding a two-wheeler, are ended through their own signals and
    // get the combat layers with root motion. Any other state goes straight to the driving layers.
    if (state == CurrentPlayerStateEnum::TPShootingMode) {
        GameSignals::ShootingModeRequested().Invoke(false);
        SetAnimatorLayer(CurrentPlayerStateEnum::TPCombatMode, true);
    } else if (twoWheeler && state == CurrentPlayerStateEnum::Swimming) {
        GameSignals::SwimmingModeRequested().Invoke(false);
        SetAnimatorLayer(CurrentPlayerStateEnum::TPCombatMode, true);
    } else {
        SetAnimatorLayer(CurrentPlayerStateEnum::Driving, false);
    }
    // Written only after the branches above have used the earlier state.
    if (scene) scene->CurrentPlayer().SetState(CurrentPlayerStateEnum::Driving);
    GameSignals::ControlPanelsOffRequested().Invoke();
    if (VehicleScriptsContainer* vehicle = Vehicle()) {
        engine::Component* seat = twoWheeler ? static_cast<engine::Component*>(bikeComponents.get())
                                             : static_cast<engine::Component*>(carComponents.get());
        // A vehicle somewhere below a level owner is moved to the root with its world pose kept,
        // so what happens to the level's object no longer carries the vehicle and its driver
        // along.
        if (seat && seat->GetComponentInParent<ILevelOwner>(true)) {
            vehicle->transform()->SetParent(nullptr, true);
            AmbrelDebugExtensions::LogError("Vehicle Pushed Out Of Level");
        }
    }
    if (parentAndRootMotion) ParentUnderSeat();
    if (!player) return;
    if (player->playerMovement) player->playerMovement->PreDisable();
    if (player->playerCombat) player->playerCombat->SetEnabled(false);
    if (player->shootingController) player->shootingController->SetEnabled(false);
    ComponentsStatus(false);
}

// Hands the game over: the scene's current player becomes the vehicle's transform instead of the
// character's, and the camera switches to the vehicle view. The machines call it when the last
// entry clip has ended, and instant seating calls it directly. Without a vehicle nothing is sent,
// the callback included.
void DriveVehicle::BecomeCurrentPlayer() {
    VehicleScriptsContainer* vehicle = Vehicle();
    if (!vehicle) return;
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        scene->CurrentPlayer().ChangeCurrentPlayer(vehicle->transform(), CurrentPlayerStateEnum::None, vehicle->transform());
    GameSignals::ControlsPanelToggleRequested().Invoke();
    onVehicleGetInCallBackEvent.Invoke();
    if (CM_CameraController* rig = CM_CameraController::Instance()) rig->SetCurrentCameraState(CameraState::TPVehicleCamera);
}

void DriveVehicle::RestoreOnFoot(bool swimmingCountsAsCombat) {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    if (!scene) return;
    // Read before ChangeCurrentPlayer, which is given a new state and could overwrite it. A player
    // who boarded while shooting comes back shooting; swimming, for example, comes back as combat.
    const CurrentPlayerStateEnum last = scene->CurrentPlayer().LastState();
    scene->CurrentPlayer().ChangeCurrentPlayer(transform(), CurrentPlayerStateEnum::None);
    // Any other earlier state (the keyboard's key can board from any state) comes back to
    // close combat too, rather than leaving a player on foot in the driving state.
    const bool shooting = last == CurrentPlayerStateEnum::TPShootingMode;
    (void)swimmingCountsAsCombat;
    GameSignals::ShootingModeRequested().Invoke(shooting);
}

void DriveVehicle::StandOnGround() {
    // A fallen vehicle's handle may lie below the ground: the player steps out onto it instead.
    const uint32_t ground = engine::Layers::GetMask({"Default", "Environment", "Walls"});
    const engine::Vector3 at = transform()->position();
    engine::RaycastHit hit;
    // The ray starts 2 above the player and is 4 long, so it finds ground from 2 above to 2 below.
    // It only ever lifts: for a player at height 1, ground at 1.4 raises them to 1.4, while ground
    // at 0.5 leaves them where they are. Trigger volumes do not count as ground.
    if (engine::Physics::Raycast(at + engine::Vector3{0, 2, 0}, engine::Vec3::down, hit, 4.f, ground,
                                 engine::QueryTriggerInteraction::Ignore) &&
        hit.point.y > at.y)
        transform()->SetPosition({at.x, hit.point.y, at.z});
}

// Unparenting comes first, so the corrections to height and heading are no longer carried along by
// the car. The ground is found before ComponentsStatus(true), so the capsule and body wake up at
// the corrected height.
void DriveVehicle::LeaveCar() {
    gettingOnCar = false;
    transform()->SetParent(nullptr, true);
    StandOnGround();
    ComponentsStatus(true);
    PlayDoorSound(false);
    transform()->SetRotation(PlayerAdvanceController::YawOnly(transform()->rotation(), kIdentity));
    playerCarStatus = PlayerCarStatus::Idle;
    onVehicleGetOutCallBackEvent.Invoke();
    RestoreOnFoot(false);
    VehicleReport::Note("car left", Vehicle() ? Vehicle()->gameObject() : nullptr);
}

// Final step of getting off, with two outcomes: the rider is thrown as a ragdoll or walks away on
// foot. Either way the seat is let go first and gettingOnBike is cleared at the end, which stops
// Update from stepping the machine.
void DriveVehicle::LeaveBike() {
    ComponentsStatus(true);
    transform()->SetParent(nullptr, true);
    StandOnGround();
    onVehicleGetOutCallBackEvent.Invoke();
    transform()->SetRotation(PlayerAdvanceController::YawOnly(transform()->rotation(), kIdentity));
    playerBikeStatus = PlayerBikeStatus::Idle;
    // TODO(vehicles): the rider posture lets go of the two-wheeler's controls.
    BikeControl* bike = m_BikeControl.get();
    GameStateController* state = GameStateController::Instance();
    const bool water = state && state->isGoingIntoWater;
    engine::GameObject* vehicle = Vehicle() ? Vehicle()->gameObject() : nullptr;
    if (bikeComponents) {
        PlayerCharacterScriptsContainer* player = Player();
        // Thrown when faster than 30 or crashed, but not on the way into water. A speed of 30
        // still walks away, 31 is thrown, and 45 into water walks away. RestoreOnFoot belongs to
        // the walking branch alone.
        if (bike && (bike->speed > 30 || bike->crash) && !water) {
            VehicleReport::Note("rider thrown", vehicle);
            if (PlayerRagdollController* ragdoll = player ? player->playerRagdollController.get() : nullptr)
                ragdoll->EnableRagdoll(VehicleType::TwoWheeler, Vehicle() ? Vehicle()->_rigidBody.get() : nullptr);
        } else {
            RestoreOnFoot(true);
            VehicleReport::Note("bike left", vehicle);
        }
    }
    gettingOnBike = false;
}

// ---------------------------------------------------------------- the car machine

void DriveVehicle::GetinCar() {
    // One step of the car machine. Idle walks to the marker, OpenDoor swings the door,
    // KickAndInCar is an extra stop for an occupied car, inCar slides to the seat, RollDoor shuts
    // the door, Sit waits for the exit input, and OutCar and CloseDoor lead back out. Each step
    // acts on a single state, with the clip time read once below.
    PlayerCharacterScriptsContainer* player = Player();
    VehicleScriptsContainer* vehicle = Vehicle();
    AIVehicle* driver = m_AIVehicle.get();
    CarComponents* car = carComponents.get();
    // Throws instead of returning so that Update can count it: if the vehicle vanishes during
    // entry, repeated failures end in AbortMachine and the player is not left stuck between
    // states.
    if (!handleTrigger || !vehicle || !car || !player) throw std::runtime_error("car entry without its vehicle");
    if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("MirrorDriveAnimations", vehicleHandlerInTrigger != VehicleHandleType::Left);
    const float t = LayerTime();
    engine::Transform* marker = handleTrigger->transform();
    engine::Transform* seat = sitPoint.get();
    // Keeps the AI's vehicle braked and marked as having no driver. The states that need it write
    // it again on each step, so a change made elsewhere between frames does not let the car roll
    // off while the player climbs in. A car without an AI has nothing to hold.
    auto hold = [&] {
        if (!driver) return;
        driver->vehicleStatus = VehicleStatus::EmptyOn;
        driver->AIBrake = true;
    };
    switch (playerCarStatus) {
    case PlayerCarStatus::Idle: {
        hold();
        // TakeOnBoard parents the character to the seat, so this test lets the one-time work run
        // on the first step and skips it on later ones.
        if (transform()->parent() != seat) {
            TakeOnBoard(false, true);
            VehicleReport::Note("car boarding", vehicle->gameObject());
        }
        // The vehicle's own speed is added so that the character can catch one that is still
        // rolling: at a body speed of 5 the limit is 8 units per second.
        const float bodySpeed = vehicle->_rigidBody ? engine::Magnitude(vehicle->_rigidBody->velocity()) : 0.f;
        MoveToward(marker->position(), bodySpeed + 3.f);
        TurnToward(marker->rotation(), 250);
        // Idle is the one state that waits for a place and a heading rather than for clip time.
        if (Arrived(marker->position(), marker->rotation())) {
            NextCarState(PlayerCarStatus::OpenDoor);
            if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("DriveCar", true);
            // Comes after NextCarState, which rewinds whatever clip was current; this then picks
            // the entry clip for the side. A back handle uses the right-hand clip.
            if (player->animator)
                player->animator->Play(vehicleHandlerInTrigger == VehicleHandleType::Left ? "Drive Car Left" : "Drive Car Right",
                                       layerIndexOnAnimator, 0.f);
            PlayDoorSound(true);
            GameStateController* state = GameStateController::Instance();
            if (state && state->doShowAdsOnVehiclePickup)
                if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(true, false);
        }
        break;
    }
    case PlayerCarStatus::OpenDoor:
        hold();
        // The door begins to move only in the last 40 percent of the clip. It stops at the open
        // yaw, as the turn does not overshoot.
        if (t > 0.6f) TurnDoor(DoorYaw(), 300);
        if (t >= 1) {
            // The driver is pulled out only from the left side, and only if the car is marked as
            // driven and has a driver instance. An entry from the right goes straight to inCar
            // even if the car is occupied.
            if (car->driving && car->driverInstance && vehicleHandlerInTrigger == VehicleHandleType::Left) {
                transform()->SetRotation(vehicle->transform()->rotation());
                NextCarState(PlayerCarStatus::KickAndInCar);
            } else {
                NextCarState(PlayerCarStatus::inCar);
            }
        }
        break;
    case PlayerCarStatus::KickAndInCar:
        // This state lets the clip move the character. Root motion has to be off again before
        // inCar, where MoveToward sets the position and the two would add up.
        if (player->playerAdvanceController) player->playerAdvanceController->SetApplyRootMotion(true);
        car->driving = false;
        car->isCharacterOutFromPlayer = true;
        if (t >= 1) {
            if (player->playerAdvanceController) player->playerAdvanceController->SetApplyRootMotion(false);
            NextCarState(PlayerCarStatus::inCar);
        }
        break;
    case PlayerCarStatus::inCar:
        hold();
        car->driving = false;
        car->isCharacterOutFromPlayer = false;
        // Up to 0.3 of the clip the character only squares up with the seat; after that it slides
        // in. From the right it aims 0.75 to the right of the seat, and Sit removes what is left
        // by zeroing the local position. From the back it only turns.
        if (t > 0.3f && seat) {
            if (vehicleHandlerInTrigger == VehicleHandleType::Left) MoveToward(seat->position(), 3);
            else if (vehicleHandlerInTrigger == VehicleHandleType::Right) MoveToward(seat->position() + seat->right() * 0.75f, 3);
            TurnToward(seat->rotation(), 250);
        } else if (t <= 0.3f) {
            transform()->SetLocalRotation(
                engine::RotateTowards(transform()->localRotation(), kIdentity, 500 * engine::Time::deltaTime()));
        }
        if (t >= 1) NextCarState(PlayerCarStatus::RollDoor);
        break;
    case PlayerCarStatus::RollDoor:
        hold();
        if (t > 0.5f) TurnDoor(0, 250);
        if (t >= 1) {
            // Control passes to the vehicle only now, when the clip has run out and the door has
            // had its second half to close.
            NextCarState(PlayerCarStatus::Sit);
            PlayDoorSound(false);
            BecomeCurrentPlayer();
            VehicleReport::Note("car entered", vehicle->gameObject());
        }
        break;
    case PlayerCarStatus::Sit:
        if (driver) driver->vehicleStatus = VehicleStatus::Player;
        // Pinned to the seat's origin on each step, which relies on the seat being the parent.
        // This also takes out any offset left over from entry.
        transform()->SetLocalPosition({0, 0, 0});
        transform()->SetLocalRotation(kIdentity);
        // The time condition gives the input that boarded the car a full clip before it can count
        // as a wish to leave. The status written below replaces the Player status set at the top
        // of this same step.
        if (t >= 1 && ExitInput()) {
            NextCarState(PlayerCarStatus::OutCar);
            if (driver) driver->vehicleStatus = VehicleStatus::EmptyOn;
            PlayDoorSound(true);
            VehicleReport::Note("car exit started", vehicle->gameObject());
        }
        break;
    case PlayerCarStatus::OutCar: {
        GameStateController* state = GameStateController::Instance();
        const bool water = state && state->isGoingIntoWater;
        PlayerRagdollController* ragdoll = player->playerRagdollController.get();
        const bool ragdolling = ragdoll && ragdoll->ragdollInProgress;
        // Leaving at a speed above 10 throws the player out, unless the car is heading into water
        // or a ragdoll is already active. It is tested on each step of the exit, so a car that
        // picks up speed half-way also throws them: 10 steps out normally, 12 does not.
        if (m_VehicleControl && m_VehicleControl->speed > 10 && !water && !ragdolling && !inRagdollCoroutineInProcess)
            RagdollOutOfCar();
        // RagdollOutOfCar sets this flag before it returns, so the break applies in the same step.
        // While the routine runs, the machine must not move the player or the door as well.
        if (inRagdollCoroutineInProcess) break;
        if (t > 0.1f && t <= 0.3f) TurnDoor(DoorYaw(), 250);
        if (t > 0.3f) {
            MoveToward(marker->position(), 3);
            TurnToward(marker->rotation(), 250);
        }
        if (t >= 1) {
            NextCarState(PlayerCarStatus::CloseDoor);
            // Takes back what inCar wrote, so the car no longer counts as taken by the player.
            car->driving = true;
            car->isCharacterOutFromPlayer = false;
        }
        break;
    }
    case PlayerCarStatus::CloseDoor:
        // The door shuts between 0.2 and 0.5 of the clip. LeaveCar follows on the first step past
        // 0.5, not at the clip's end, and by setting Idle and clearing gettingOnCar it makes this
        // the machine's last step.
        if (t > 0.2f && t <= 0.5f) {
            TurnDoor(0, 250);
            if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("DriveCar", false);
        }
        if (t > 0.5f) LeaveCar();
        break;
    }
}

void DriveVehicle::RagdollOutOfCar() {
    // Set before the routine starts, because the step that called this checks it at once. An older
    // routine is stopped first, so two never move the player together.
    inRagdollCoroutineInProcess = true;
    if (ragdollRoutine_.IsRunning()) StopCoroutine(ragdollRoutine_);
    ragdollRoutine_ = StartCoroutine(RagdollOutOfCarRoutine());
}

engine::Routine DriveVehicle::RagdollOutOfCarRoutine() {
    float doorTime = 0;
    const Quaternion open = engine::AngleAxis(45, engine::Vec3::up);
    // Gives the door time to open while the player is held at the marker. At 250 degrees per
    // second the 45 degrees take 0.18 s, just inside the 0.2 s limit. Door and marker are tested
    // again after each wait, as either may have gone in between.
    while (door && handleTrigger && doorTime < 0.2f && door->localRotation() != open) {
        TurnDoor(DoorYaw(), 250);
        // At 1000 units per second this is in effect a jump: a frame of 0.02 s allows 20 units, so
        // the player keeps up with a moving marker.
        transform()->SetPosition(engine::MoveTowards(transform()->position(), handleTrigger->transform()->position(),
                                                     1000 * engine::Time::deltaTime()));
        doorTime += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    if (handleTrigger) {
        transform()->SetPosition(handleTrigger->transform()->position());
        // Close enough, not equal: under a moving car the position read back through the seat
        // differs from the one set by a rounding, and an exact test waits for ever.
        while (handleTrigger &&
               engine::SqrMagnitude(transform()->position() - handleTrigger->transform()->position()) > 1e-6f) {
            transform()->SetPosition(engine::MoveTowards(transform()->position(), handleTrigger->transform()->position(),
                                                         1000 * engine::Time::deltaTime()));
            co_await engine::WaitForEndOfFrame();
        }
    }
    PlayerCharacterScriptsContainer* player = Player();
    PlayerRagdollController* ragdoll = player ? player->playerRagdollController.get() : nullptr;
    // Asked only after the waits, since a ragdoll may have begun meanwhile; then the whole
    // hand-over is skipped. With no ragdoll controller the player is still released from the car,
    // just without being thrown.
    if (!ragdoll || !ragdoll->ragdollInProgress) {
        if (handleTrigger) transform()->SetPosition(handleTrigger->transform()->position());
        VehicleScriptsContainer* vehicle = Vehicle();
        VehicleReport::Note("rider thrown", vehicle ? vehicle->gameObject() : nullptr);
        if (ragdoll) ragdoll->EnableRagdoll(VehicleType::FourWheeler, vehicle ? vehicle->_rigidBody.get() : nullptr);
        // The animator is told OutCar, while the member ends at Idle further down, so the next
        // entry starts from the first state.
        playerCarStatus = PlayerCarStatus::OutCar;
        WriteStatus("CarStatus", static_cast<int>(PlayerCarStatus::OutCar));
        if (carComponents) {
            carComponents->driving = true;
            carComponents->isCharacterOutFromPlayer = false;
        }
        if (player && player->unitAnimator) player->unitAnimator->SetAnimatorBool("DriveCar", false);
        gettingOnCar = false;
        transform()->SetParent(nullptr, true);
        onVehicleGetOutCallBackEvent.Invoke();
        playerCarStatus = PlayerCarStatus::Idle;
    }
    // Cleared on both paths. If it stayed set, OutCar would break off on every step and the exit
    // could not finish.
    inRagdollCoroutineInProcess = false;
}

// ---------------------------------------------------------------- the two-wheeler machine

void DriveVehicle::GetinBike() {
    // A missing marker ends the step quietly, whereas a missing vehicle, player or controller
    // throws below and is counted by Update.
    if (!handleTrigger) return;
    PlayerCharacterScriptsContainer* player = Player();
    VehicleScriptsContainer* vehicle = Vehicle();
    BikeControl* bike = m_BikeControl.get();
    AIVehicle* driver = m_AIVehicle.get();
    if (!vehicle || !player || !bike) throw std::runtime_error("two-wheeler entry without its vehicle");
    if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("MirrorDriveAnimations", vehicleHandlerInTrigger != VehicleHandleType::Left);
    const float t = LayerTime();
    engine::Transform* marker = handleTrigger->transform();
    engine::Transform* seat = sitPoint.get();
    switch (playerBikeStatus) {
    case PlayerBikeStatus::Idle: {
        if (driver) {
            driver->vehicleStatus = VehicleStatus::EmptyOn;
            driver->AIBrake = true;
        }
        // The parent test alone is not enough here: beside a crashed two-wheeler the player is not
        // parented yet, so TakeOnBoard would run on each step. It switches the capsule off, and
        // that marks the work as done.
        const bool firstStep = transform()->parent() != seat && player->capsuleCollider && player->capsuleCollider->enabled();
        if (firstStep) {
            TakeOnBoard(true, !bike->crash);
            VehicleReport::Note("bike boarding", vehicle->gameObject());
        }
        // Repeats on each step until the crash flag clears: asks for the lift when pick-up is
        // allowed, turns the player to the vehicle and moves them to the marker. The break keeps
        // GettingOn from starting on a vehicle that is still lying down.
        if (bike->crash) {
            if (player->playerAdvanceController) player->playerAdvanceController->SetApplyRootMotion(true);
            AIVehicleAdvanceController* damage = vehicle->aIVehicleAdvanceController.get();
            if (damage && damage->canPickVehicle) {
                if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("LiftingBike", true);
                damage->LiftCrashedVehicle();
                VehicleReport::Note("bike lifted", vehicle->gameObject());
            }
            if (player->playerAdvanceController)
                player->playerAdvanceController->TurnToTargetDirection(vehicle->transform(), false,
                                                                       250 * engine::Time::deltaTime());
            MoveToward(marker->position(), 10);
            break;
        }
        // Reached unparented after a lift, since TakeOnBoard left the seat out for a crashed
        // vehicle.
        if (transform()->parent() != seat) ParentUnderSeat();
        const float bodySpeed = vehicle->_rigidBody ? engine::Magnitude(vehicle->_rigidBody->velocity()) : 0.f;
        MoveToward(marker->position(), bodySpeed + 3.f);
        TurnToward(marker->rotation(), 250);
        if (Arrived(marker->position(), marker->rotation())) {
            NextBikeState(PlayerBikeStatus::GettingOn);
            if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("DriveBike", true);
            // TODO(vehicles): the rider posture takes the two-wheeler's hand references.
            if (player->animator)
                player->animator->Play(vehicleHandlerInTrigger == VehicleHandleType::Left ? "Drive Bike Left" : "Drive Bike Right",
                                       layerIndexOnAnimator, 0.f);
            GameStateController* state = GameStateController::Instance();
            if (state && state->doShowAdsOnVehiclePickup)
                if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(true, false);
        }
        break;
    }
    case PlayerBikeStatus::GettingOn:
        if (bikeComponents) bikeComponents->driving = false;
        // There is no door and no offset by side, so from 0.4 of the clip both sides slide
        // straight to the seat.
        if (t > 0.4f && seat) {
            MoveToward(seat->position(), 3);
            TurnToward(seat->rotation(), 250);
        }
        if (t >= 1) {
            NextBikeState(PlayerBikeStatus::Sit);
            BecomeCurrentPlayer();
            VehicleReport::Note("bike entered", vehicle->gameObject());
        }
        break;
    case PlayerBikeStatus::Sit:
        if (driver) driver->vehicleStatus = VehicleStatus::Player;
        transform()->SetLocalPosition({0, 0, 0});
        transform()->SetLocalRotation(kIdentity);
        // As in the car, the exit input counts only once the clip has played through.
        if (t >= 1 && ExitInput()) {
            NextBikeState(PlayerBikeStatus::GettingOff);
            if (driver) driver->vehicleStatus = VehicleStatus::EmptyOn;
            VehicleReport::Note("bike exit started", vehicle->gameObject());
        }
        break;
    case PlayerBikeStatus::GettingOff:
        // The later threshold has to be tested first, as a time of 0.85 also passes the one below.
        // At 0.5 the rider is still gliding to the marker; past 0.8 LeaveBike ends the ride before
        // the clip is over.
        if (t > 0.8f) {
            LeaveBike();
        } else if (t > 0.4f) {
            MoveToward(marker->position(), 3);
            TurnToward(marker->rotation(), 250);
            if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("DriveBike", false);
        }
        break;
    }
}

// ---------------------------------------------------------------- per frame

void DriveVehicle::StepMachine() {
    // The car machine goes first. The code here that sets one of these flags clears the other, so
    // one ride drives one machine.
    if (gettingOnCar) GetinCar();
    else if (gettingOnBike) GetinBike();
}

void DriveVehicle::Update() {
    PlayerCharacterScriptsContainer* player = Player();
    // A dead player's entry stays frozen in its state; the failure count is not touched either.
    if (player && player->healthSystem && player->healthSystem->isDead()) return;
    if (!gettingOnCar && !gettingOnBike) {
        failedSteps_ = 0;
        return;
    }
    try {
        StepMachine();
        // One good step clears the count, so only failures in a row add up.
        failedSteps_ = 0;
    } catch (const std::exception& e) {
        AmbrelDebugExtensions::LogError(e.what(), this);
        // With maxFailedSteps at 3, two failures are logged and tried again, and the third gives
        // up.
        if (++failedSteps_ >= maxFailedSteps) AbortMachine(e.what());
    }
}

// The message reads the count before it is reset. The player is freed from the vehicle first and
// only then made the current player on foot again.
void DriveVehicle::AbortMachine(const std::string& why) {
    engine::Log::Error("vehicle entry given up after " + std::to_string(failedSteps_) + " failed steps: " + why);
    VehicleScriptsContainer* vehicle = Vehicle();
    VehicleReport::Note("vehicle entry aborted", vehicle ? vehicle->gameObject() : nullptr, {{"reason", why}});
    failedSteps_ = 0;
    DetachFromVehicle();
    RestoreOnFoot(true);
    GameSignals::ControlsPanelToggleRequested().Invoke();
}

bool DriveVehicle::IsInVehicle(const VehicleScriptsContainer* vehicle) const {
    if (!vehicle) return false;
    // Covers anyone already parented below the vehicle, seated or not.
    if (IsUnder(transform(), vehicle->transform())) return true;
    // handleTrigger outlives the ride, so without this test a player who had walked away would
    // still count as inside. What remains is a player boarding but not yet parented, for instance
    // while lifting a crashed two-wheeler.
    if (!gettingOnCar && !gettingOnBike) return false;
    const VehicleScriptsContainer* boarding = handleTrigger ? handleTrigger->VehicleScriptsContainerInstance() : nullptr;
    return boarding == vehicle;
}

// Lets go from any state at once, without door sound, exit callback or a change of current player;
// a caller that needs the player back on foot does that itself, as AbortMachine does.
void DriveVehicle::DetachFromVehicle() {
    // Stopped first, as it would otherwise resume later and move the freed player. A stopped
    // routine does not reach its own last line, so its flag is cleared by hand.
    if (ragdollRoutine_.IsRunning()) StopCoroutine(ragdollRoutine_);
    inRagdollCoroutineInProcess = false;
    gettingOnCar = false;
    gettingOnBike = false;
    playerCarStatus = PlayerCarStatus::Idle;
    playerBikeStatus = PlayerBikeStatus::Idle;
    transform()->SetParent(nullptr, true);
    transform()->SetRotation(PlayerAdvanceController::YawOnly(transform()->rotation(), kIdentity));
    ComponentsStatus(true);
    PlayerCharacterScriptsContainer* player = Player();
    if (UnitAnimator* hub = player ? player->unitAnimator.get() : nullptr) {
        hub->SetAnimatorBool("DriveCar", false);
        hub->SetAnimatorBool("DriveBike", false);
        hub->SetAnimatorFloat("CarStatus", 0);
        hub->SetAnimatorFloat("BikeStatus", 0);
    }
    if (player && player->playerCombat) player->playerCombat->SetEnabled(true);
}

// ---------------------------------------------------------------- triggers and the button

void DriveVehicle::VehiclePickerButtonCheckCondition(AIVehicleAdvanceController* damage) {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    const CurrentPlayerStateEnum state = scene ? scene->CurrentPlayer().State() : CurrentPlayerStateEnum::TPCombatMode;
    PlayerCharacterScriptsContainer* player = Player();
    const bool ragdoll = player && player->unitState && player->unitState->currentState == UNITSTATE::Ragdoll;
    GameStateController* game = GameStateController::Instance();
    const bool water = game && game->isGoingIntoWater;
    // A swimmer is offered the button only for a jet ski, and only if it is an uncrashed
    // two-wheeler. This case returns early because the on-foot rule below would hide the button.
    if (damage && state == CurrentPlayerStateEnum::Swimming && damage->isVehicleIsJetSki) {
        VehicleScriptsContainer* vehicle = damage->GetComponent<VehicleScriptsContainer>();
        BikeControl* bike = vehicle ? vehicle->twoWheeler.bikeControl.get() : nullptr;
        ShowButton(vehicle && vehicle->vehicleType == VehicleType::TwoWheeler && bike && !bike->crash);
        return;
    }
    const bool onFoot = state == CurrentPlayerStateEnum::TPCombatMode || state == CurrentPlayerStateEnum::TPShootingMode;
    // Water hides the button only when a vehicle's controller was passed in: on foot and heading
    // into water, a null argument still shows it.
    ShowButton(onFoot && !ragdoll && (!damage || !water));
}

void DriveVehicle::VehiclePickerButtonCheckCondition() { VehiclePickerButtonCheckCondition(nullptr); }

// Runs for as long as contact lasts: it keeps the button up to date and, once the input is there,
// fills the references and starts a machine.
void DriveVehicle::HandleDetection(engine::Collider* other) {
    if (!other) return;
    engine::GameObject* go = other->gameObject();
    // A child collider stands in for its parent's, so touching either leads to the same marker. If
    // the parent has no collider, the child is kept and fails the tag test below.
    if (go->CompareTag("HandleTriggerChidCollider") && go->transform()->parent()) {
        if (auto* parentCollider = go->transform()->parent()->gameObject()->GetComponent<engine::Collider>()) {
            other = parentCollider;
            go = other->gameObject();
        }
    }
    if (!go->CompareTag("HandleTrigger")) {
        // TODO(vehicles): the helicopter and horse triggers arm their own machines.
        handleTriggerTypeOnTrigger = nullptr;
        return;
    }
    auto* marker = go->GetComponent<HandleTriggerType>();
    handleTriggerTypeOnTrigger = marker;
    VehicleScriptsContainer* vehicle = marker ? marker->VehicleScriptsContainerInstance() : nullptr;
    if (vehicle) VehiclePickerButtonCheckCondition(vehicle->aIVehicleAdvanceController.get());
    else VehiclePickerButtonCheckCondition();
    // Comes after the button update, so the button shows before the player asks for anything. With
    // an entry already running it also keeps a second marker from replacing the references in use.
    if (!EnterInput() || !vehicle || gettingOnCar || gettingOnBike) return;
    auto side = [&] {
        if (marker) vehicleHandlerInTrigger = marker->vehicleHandleType;
        else AmbrelDebugExtensions::LogError("Handle Trigger Type Script Is Missing");
    };
    if (vehicle->vehicleType == VehicleType::FourWheeler) {
        carComponents = vehicle->fourWheeler.carComponents;
        m_AIVehicle = vehicle->aIVehicle;
        m_VehicleControl = vehicle->fourWheeler.vehicleControl;
        VehicleControl* car = m_VehicleControl.get();
        // Written as a negated less-than, so a speed that is not a number is refused too. The
        // limit itself is excluded: with a maximum of 20, a car doing 20 cannot be boarded.
        if (!car || !(car->speed < static_cast<float>(maximumSpeedToPickVehicle))) return;
        CarComponents* seat = carComponents.get();
        // Any handle other than the left one, a back handle included, uses the right door.
        door = seat ? (marker && marker->vehicleHandleType == VehicleHandleType::Left ? seat->leftDoorInstanced
                                                                                       : seat->rightDoorInstanced)
                    : nullptr;
        handleTrigger = marker;
        side();
        sitPoint = seat ? seat->sitPoint : nullptr;
        // Set after the marker, door and seat, because from here on Update steps the machine and
        // relies on them.
        gettingOnCar = true;
        gettingOnBike = false;
        ShowButton(false);
    } else if (vehicle->vehicleType == VehicleType::TwoWheeler) {
        bikeComponents = vehicle->twoWheeler.bikeComponents;
        m_AIVehicle = vehicle->aIVehicle;
        m_BikeControl = vehicle->twoWheeler.bikeControl;
        handleTrigger = marker;
        BikeControl* bike = m_BikeControl.get();
        if (!bike || !(bike->speed < static_cast<float>(maximumSpeedToPickVehicle))) return;
        side();
        sitPoint = bikeComponents ? bikeComponents->sitPoint : nullptr;
        gettingOnCar = false;
        gettingOnBike = true;
        ShowButton(false);
    }
}

void DriveVehicle::OnTriggerStay(engine::Collider* other) { HandleDetection(other); }

// Hides the button only. An entry that has started goes on, since the machine no longer needs the
// contact.
void DriveVehicle::OnTriggerExit(engine::Collider* other) {
    if (other && other->gameObject()->CompareTag("HandleTrigger")) ShowButton(false);
}

// ---------------------------------------------------------------- instant seating

void DriveVehicle::SeatAtOnce(bool twoWheeler) {
    // Does the work of boarding in one call, without walk or door. The caller must already have
    // set the marker, seat point and the vehicle's components, as they are used here but not
    // looked up.
    PlayerCharacterScriptsContainer* player = Player();
    if (!player) return;
    VehicleScriptsContainer* vehicle = Vehicle();
    if (m_AIVehicle) {
        m_AIVehicle->vehicleStatus = VehicleStatus::EmptyOn;
        m_AIVehicle->AIBrake = true;
    }
    // Can be called from any way of moving, so climbing, grappling, flying, swimming and shooting
    // are all ended without asking which was active. The driving layers are set afterwards, so
    // they are written last.
    if (player->wallClimbingController) {
        player->wallClimbingController->ResetClimbingControlInBetween();
        player->wallClimbingController->StopWallClimbing();
    }
    if (player->grapplingComponent) player->grapplingComponent->StopGrapple();
    GameSignals::FlyingModeOffRequested().Invoke();
    GameSignals::SwimmingModeRequested().Invoke(false);
    GameSignals::ShootingModeRequested().Invoke(false);
    SetAnimatorLayer(CurrentPlayerStateEnum::Driving, false);
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        scene->CurrentPlayer().SetState(CurrentPlayerStateEnum::Driving);
    VehicleSeat* seat = twoWheeler ? static_cast<VehicleSeat*>(bikeComponents.get()) : carComponents.get();
    if (seat && vehicle && seat->GetComponentInParent<ILevelOwner>(true)) {
        vehicle->transform()->SetParent(nullptr, true);
        AmbrelDebugExtensions::LogError("Vehicle Pushed Out Of Level");
    }
    // Lifted before the player is parented, so a rider is not seated on a vehicle still marked as
    // crashed.
    if (twoWheeler && m_BikeControl && m_BikeControl->crash && vehicle && vehicle->aIVehicleAdvanceController)
        vehicle->aIVehicleAdvanceController->LiftCrashedVehicle();
    ParentUnderSeat();
    if (player->playerMovement) player->playerMovement->PreDisable();
    if (player->playerCombat) player->playerCombat->SetEnabled(false);
    if (player->shootingController) player->shootingController->SetEnabled(false);
    ComponentsStatus(false);
    const bool left = vehicleHandlerInTrigger == VehicleHandleType::Left;
    if (twoWheeler) {
        // TODO(vehicles): the rider posture takes the two-wheeler's hand references.
        playerBikeStatus = PlayerBikeStatus::Sit;
        WriteStatus("BikeStatus", static_cast<int>(PlayerBikeStatus::Sit));
        if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("DriveBike", true);
        if (player->animator) player->animator->Play(left ? "Drive Bike Left" : "Drive Bike Right", layerIndexOnAnimator, 0.f);
    } else {
        // Jumps straight to Sit. The clip started below begins at 0, so the exit input is still
        // ignored until it has played through once.
        playerCarStatus = PlayerCarStatus::Sit;
        WriteStatus("CarStatus", static_cast<int>(PlayerCarStatus::Sit));
        if (player->unitAnimator) player->unitAnimator->SetAnimatorBool("DriveCar", true);
        if (player->animator) player->animator->Play(left ? "Drive Car Left" : "Drive Car Right", -1, 0.f);
        if (carComponents) carComponents->isCharacterOutFromPlayer = false;
    }
    if (seat) seat->driving = false;
    BecomeCurrentPlayer();
    if (m_AIVehicle) m_AIVehicle->vehicleStatus = VehicleStatus::Player;
    // Relies on ParentUnderSeat above: zero in local space is the seat's own position, so no slide
    // is needed.
    transform()->SetLocalPosition({0, 0, 0});
    transform()->SetLocalRotation(kIdentity);
}

// Neither of these sets gettingOnCar or gettingOnBike. The caller has to, or Update will not run
// the Sit state that keeps the rider in place and listens for the exit.
void DriveVehicle::GetInCar_PlayerInVehicle() { SeatAtOnce(false); }
void DriveVehicle::GetinBike_PlayerInVehicle() { SeatAtOnce(true); }

// Puts the player into the given vehicle directly, with no speed limit and no input test. It fills
// the same references as HandleDetection, seats the player and then lets the machine go on from
// Sit.
void DriveVehicle::PlayerStartWithVehicle(engine::GameObject* vehicleObject) {
    if (!vehicleObject) return;
    HandleTriggerTypeBase* base = vehicleObject->GetComponentInChildren<HandleTriggerTypeBase>(true);
    if (!base) return;
    PlayerCharacterScriptsContainer* player = Player();
    if (UnitAnimator* hub = player ? player->unitAnimator.get() : nullptr) {
        hub->SetAnimatorBool("DriveBike", false);
        hub->SetAnimatorBool("DriveCar", false);
        hub->SetAnimatorBool("DriveCycle", false);
    }
    // Gives the earlier vehicle back before m_AIVehicle is overwritten below; after that there
    // would be no way to reach it. Its seats are marked as no longer taken by the player.
    if (AIVehicle* previous = m_AIVehicle.get()) {
        previous->vehicleStatus = VehicleStatus::EmptyOn;
        if (auto* registry = previous->GetComponent<VehicleScriptsContainer>()) {
            if (CarComponents* car = registry->fourWheeler.carComponents.get()) {
                car->driving = true;
                car->isCharacterOutFromPlayer = false;
            }
            if (BikeComponents* bike = registry->twoWheeler.bikeComponents.get()) bike->driving = true;
        }
    }
    // Outside simple mode a false flag means a wish to leave, so without this the player would get
    // out again as soon as the first Sit clip ended.
    InputsHandler::driving = true;
    if (!base->gameObject()->CompareTag("HandleTrigger")) {
        handleTriggerTypeOnTrigger = nullptr;
        return;
    }
    auto* marker = base->gameObject()->GetComponent<HandleTriggerType>();
    handleTriggerTypeOnTrigger = marker;
    VehicleScriptsContainer* vehicle = marker ? marker->VehicleScriptsContainerInstance() : nullptr;
    if (vehicle) VehiclePickerButtonCheckCondition(vehicle->aIVehicleAdvanceController.get());
    if (!vehicle) return;
    handleTrigger = marker;
    vehicleHandlerInTrigger = marker->vehicleHandleType;
    m_AIVehicle = vehicle->aIVehicle;
    if (vehicle->vehicleType == VehicleType::FourWheeler) {
        carComponents = vehicle->fourWheeler.carComponents;
        m_VehicleControl = vehicle->fourWheeler.vehicleControl;
        CarComponents* seat = carComponents.get();
        door = seat ? (vehicleHandlerInTrigger == VehicleHandleType::Left ? seat->leftDoorInstanced : seat->rightDoorInstanced)
                    : nullptr;
        sitPoint = seat ? seat->sitPoint : nullptr;
        GetInCar_PlayerInVehicle();
        onVehicleGetInCallBackEvent.Invoke();
        // Raised only after the seating has set the state to Sit, so the next Update carries on
        // from there and not from the walk to the door.
        gettingOnCar = true;
        gettingOnBike = false;
    } else if (vehicle->vehicleType == VehicleType::TwoWheeler) {
        bikeComponents = vehicle->twoWheeler.bikeComponents;
        m_BikeControl = vehicle->twoWheeler.bikeControl;
        sitPoint = bikeComponents ? bikeComponents->sitPoint : nullptr;
        GetinBike_PlayerInVehicle();
        onVehicleGetInCallBackEvent.Invoke();
        gettingOnBike = true;
        gettingOnCar = false;
    }
    // The condition check above may have just shown the button; a seated player should not see it.
    ShowButton(false);
}
