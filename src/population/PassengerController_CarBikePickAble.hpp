#pragma once
// A mission companion: on foot it follows the player (or walks its own way points); when the
// player drives a car or a motorbike it walks up to it, takes the passenger seat as soon as it
// touches the vehicle's entry handle, rides along, and gets out when the player stops driving.
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/EnemyTactic.hpp"
#include "player/UnitState.hpp"

#include <array>
#include <vector>

namespace engine {
class Animator;
class CapsuleCollider;
class Collider;
class Rigidbody;
}  // namespace engine
class VehicleScriptsContainer;
class WayPointGroup;

class PassengerController_CarBikePickAble : public engine::Component {
    SKY_COMPONENT(PassengerController_CarBikePickAble, engine::Component)
public:
    bool doFollowPlayer = true;
    // Walking; false while seated.
    bool walkTowardsTarget = true;
    // Arrival distance when following the player; 0.3 m while the player drives.
    float distanceToStop = 2.f;
    engine::Ref<WayPointGroup> wayPointGroup;
    int firstWayPointIndex = 0;
    bool chooseFirstWayPointRandom = false;
    bool doReverseWalk = false;
    bool doUnlimitedLoopMovement = false;
    engine::Ref<engine::Transform> currentWayPoint;
    int currentWayPointIndex = 0;
    float distanceToStopAtNode = 1.f;
    float distance = 0.f;
    RANGE range = RANGE::ATTACKRANGE;
    UNITSTATE enemyState = UNITSTATE::IDLE;
    std::vector<UNITSTATE> NoMovementStates{UNITSTATE::DEATH, UNITSTATE::DEFEND, UNITSTATE::HIT, UNITSTATE::IDLE};
    float walkSpeed = 1.95f;
    float walkBackwardSpeed = 1.2f;
    bool doRunWalkOnRootMotion = true;
    float rotationSpeed = 3.f;
    float rotationSpeedWandering = 3.f;
    float rotationSpeedStuck = 0.8f;
    float lookaheadDistance = 0.4f;
    bool ignoreCliffs = false;
    bool isGrounded = false;
    bool wallspotted = false;
    bool cliffSpotted = false;
    uint32_t CollisionLayer = 0;
    uint32_t groundCollisionLayers = 0;
    engine::Vector3 boxSize{0.3f, 0.6f, 0.25f};
    engine::Ref<engine::GameObject> boxMesh;
    engine::Vector3 moveDirection{0.f};
    engine::Vector3 fixedVelocity{0.f};
    bool updateVelocity = false;
    engine::Vector3 carOffset{0.92f, 0.f, 0.f};
    engine::Vector3 bikeOffset{-0.15f, -0.03f, -0.48f};
    engine::Ref<VehicleScriptsContainer> vsc;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::CapsuleCollider> capsule;
    engine::Event<> onGetInVehicleEvent;
    engine::Event<> onGetOutVehicleEvent;

    // Arrival distance for a way point.
    static constexpr float kWayPointArrival = 0.4f;
    static constexpr float kDrivingArrival = 0.3f;
    static constexpr float kFollowArrival = 2.f;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;

    void AssignNewWayPointSystem(engine::GameObject* group);
    void SetCurrentWayPointNode(engine::Transform* node, int index);
    void EjectPassenger();
    void Ready();
    void StandStill();
    void SetVelocity(const engine::Vector3& velocity);
    void MoveBack();
    void MoveRight();
    void MoveLeft();
    void TurnToRigidBodyDirection();

    // The next way point after `index` (the ends stop or wrap as set).
    static int NextWayPointIndex(int index, int count, bool reverse, bool loop);

private:
    bool PlayerDrives() const;
    void GroundCheck();
    bool WallSpotted();
    bool PitfallSpotted();
    void MeasureDistance(engine::Transform* target);
    void WalkTo(engine::Transform* target, float arrival);
    void WalkOnWayPoints();
    void TurnToward(const engine::Vector3& direction);
    void MoveForward(float speed);
    void Move(const engine::Vector3& direction, float speed);
    void TrySeat(engine::Collider* other);
    void KeepSeat();
    void SetState(UNITSTATE state);

    std::array<engine::Collider*, 5> hitCollidersWalls{};
};
