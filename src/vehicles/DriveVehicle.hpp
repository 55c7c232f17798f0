#pragma once
// Gets the player into and out of cars and two-wheelers. It notices the entry trigger the
// player stands in, offers the get-in button and then runs, one step per frame, a machine
// paced by the drive animations: walk to the handle, open the door, pull a seated driver
// out, sit, hand the vehicle to the player's controls and the vehicle camera; on request
// the way back out, restoring the on-foot mode. It also seats the player at once (a level
// that starts in a vehicle) and throws the player out of a car still moving fast.
#include "core/base/EnumsClass.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Input.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {
class Collider;
class Transform;
}  // namespace engine
class AIVehicle;
class BikeComponents;
class BikeControl;
class CarComponents;
class CycleCharacterIKController;
class HandleTriggerType;
class HandleTriggerTypeCopter;
class HandleTriggerTypeHorse;
class HelicopterControls;
class HorseController;
class HandleTriggerTypeBase;
class PlayerCharacterScriptsContainer;
class VehicleControl;
class VehicleScriptsContainer;

enum class PlayerCarStatus : int32_t { Idle = 0, OpenDoor = 1, KickAndInCar = 2, inCar = 3, RollDoor = 4, Sit = 5, OutCar = 6, CloseDoor = 7 };
enum class PlayerBikeStatus : int32_t { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };
enum class PlayerCopterStatus : int32_t { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };
enum class PlayerHorseStatus : int32_t { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };

class DriveVehicle : public engine::Component {
    SKY_COMPONENT(DriveVehicle, engine::Component)
public:
    // The keyboard's get-in (and get-out) key: its own, so that beside a car F still kicks.
    static constexpr engine::KeyCode kGetInKey = engine::KeyCode::G;

    int layerIndexOnAnimator = 1;
    int maximumSpeedToPickVehicle = 5;
    PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
    PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
    bool gettingOnCar = false;
    bool gettingOnBike = false;
    engine::Ref<CarComponents> carComponents;
    engine::Ref<BikeComponents> bikeComponents;
    engine::Ref<AIVehicle> m_AIVehicle;
    engine::Ref<VehicleControl> m_VehicleControl;
    engine::Ref<BikeControl> m_BikeControl;
    engine::Ref<HandleTriggerType> handleTrigger;
    engine::Ref<engine::Transform> door;
    engine::Ref<engine::Transform> sitPoint;
    VehicleHandleType vehicleHandlerInTrigger = VehicleHandleType::Left;
    engine::Ref<HandleTriggerType> handleTriggerTypeOnTrigger;
    engine::Event<> onVehicleGetInCallBackEvent;
    engine::Event<> onVehicleGetOutCallBackEvent;
    std::vector<int> layersToEnable;
    bool inRagdollCoroutineInProcess = false;
    // A machine step that throws this many frames in a row is given up: the player is put back
    // on foot instead of staying parented without controls.
    int maxFailedSteps = 30;

    // The helicopter and the horse: their own machines, armed at their own entry triggers.
    PlayerCopterStatus playerCopterStatus = PlayerCopterStatus::Idle;
    PlayerHorseStatus playerHorseStatus = PlayerHorseStatus::Idle;
    bool gettingOnCopter = false;
    bool gettingOnHorse = false;
    engine::Ref<HelicopterControls> helicopterControls;
    engine::Ref<HorseController> horseController;
    engine::Ref<HandleTriggerTypeCopter> handleTriggerCopter;
    engine::Ref<HandleTriggerTypeHorse> handleTriggerHorse;
    engine::Ref<HandleTriggerTypeCopter> handleTriggerTypeOnTriggerCopter;
    engine::Ref<HandleTriggerTypeHorse> handleTriggerTypeOnTriggerHorse;
    // Seconds after getting off a helicopter until its gravity comes back.
    static constexpr float kCopterGravityDelay = 10.f;
    void GetInCopter();
    void GetOnHorse();

    // Seats the player in the given vehicle at once (nothing without an entry marker).
    virtual void PlayerStartWithVehicle(engine::GameObject* vehicle);
    // The get-in button: shown when the player may board now.
    void VehiclePickerButtonCheckCondition();
    void VehiclePickerButtonCheckCondition(class AIVehicleAdvanceController* damage);
    void GetInCar_PlayerInVehicle();
    void GetinBike_PlayerInVehicle();
    void SetAnimatorLayer(CurrentPlayerStateEnum mode, bool applyRootMotion);
    // The player's body dynamic and its capsule on (true), or kinematic without it (false).
    void ComponentsStatus(bool active);
    void NormalizeCurrentAnimationNormalizedTime();
    void RagdollOutOfCar();
    void ResetRootMotion() {}

    // Whether the player sits in, or is boarding or leaving, the vehicle.
    bool IsInVehicle(const VehicleScriptsContainer* vehicle) const;
    // Ends any machine at once and puts the player in the world beside the vehicle (the
    // vehicle is going away with the player in it).
    void DetachFromVehicle();

    void Update() override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    PlayerCharacterScriptsContainer* Player() const;
    VehicleScriptsContainer* Vehicle() const;
    float LayerTime() const;
    void WriteStatus(const char* parameter, int value);
    void NextCarState(PlayerCarStatus next);
    void NextBikeState(PlayerBikeStatus next);
    bool EnterInput() const;
    bool ExitInput() const;
    bool MoveToward(const engine::Vector3& target, float speed);
    bool TurnToward(const engine::Quaternion& target, float degreesPerSecond);
    bool Arrived(const engine::Vector3& target, const engine::Quaternion& rotation) const;
    void TurnDoor(float yaw, float degreesPerSecond);
    float DoorYaw() const;
    void TakeOnBoard(bool twoWheeler, bool parentAndRootMotion);
    void ParentUnderSeat();
    void BecomeCurrentPlayer();
    void RestoreOnFoot(bool swimmingCountsAsCombat);
    void StandOnGround();
    void LeaveCar();
    void LeaveBike();
    void GetinCar();
    void GetinBike();
    void SeatAtOnce(bool twoWheeler);
    void StepMachine();
    void AbortMachine(const std::string& why);
    void HandleDetection(engine::Collider* other);
    // The helicopter and horse triggers; true when the collider was one of theirs.
    bool HandleMountDetection(engine::GameObject* marker);
    void ArmCopter(HandleTriggerTypeCopter* marker);
    void ArmHorse(HandleTriggerTypeHorse* marker);
    void TakeOnMount(CurrentPlayerStateEnum mode, engine::Component* mount);
    void BecomeCurrentPlayerOn(engine::Component* mount, engine::Transform* lookAt, CameraState camera);
    void LeaveMount(bool copter);
    void PlayDoorSound(bool open);
    void ShowButton(bool show);
    void ThrowOutOfCar();
    CycleCharacterIKController* RiderPosture() const;
    // The ridden two-wheeler's grip points to the rider's posture, its IK on or off.
    void TakeHandReferences(bool ikOn);
    void ReleaseHandReferences();

    int failedSteps_ = 0;
    engine::RoutineHandle ragdollRoutine_;
};
