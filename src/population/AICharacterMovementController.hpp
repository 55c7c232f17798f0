#pragma once
// Walks a non-player character along the way points of its path while it wanders: each frame a
// ground check, a wall box and a drop ray ahead, then walking or running to the current way
// point, a short wait there, turning aside when blocked and a jump when it has made no progress
// for 91 frames. The velocity it asks for is applied at the next physics step. A hit puts the
// character in danger: it runs from then on and no longer waits at way points.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "player/EnemyTactic.hpp"
#include "player/UnitState.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class CapsuleCollider;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine
class AIAdvanceController;
class AICharacterScriptsContainer;
class UnitAnimator;
class WayPointGroup;

class AICharacterMovementController : public engine::Component {
    SKY_COMPONENT(AICharacterMovementController, engine::Component)
public:
    bool doRunWalkOnRootMotion = true;
    bool doRunWalkOnRootMotionDefaultValue = true;
    bool doReverseWalk = false;
    float walkSpeed = 1.95f;
    float walkBackwardSpeed = 1.2f;
    float rotationSpeed = 3.f;
    float rotationSpeedWandering = 3.f;
    float rotationSpeedStuck = 0.8f;
    float lookaheadDistance = 0.4f;
    bool ignoreCliffs = false;
    bool cliffSpotted = false;
    bool wallspotted = false;
    uint32_t CollisionLayer = 0;
    uint32_t groundCollisionLayers = 0;
    bool isInDanger = false;
    bool isGrounded = false;
    bool isDead = false;
    engine::Vector3 moveDirection{0, 0, 0};
    float distance = 0.f;
    engine::Vector3 fixedVelocity{0, 0, 0};
    bool updateVelocity = false;
    std::vector<UNITSTATE> NoMovementStates{UNITSTATE::DEATH, UNITSTATE::DEFEND, UNITSTATE::HIT, UNITSTATE::IDLE};
    float lastTimeEvade = 0.f;
    bool isValueOverridedAlread = false;
    bool layerWeightSetted = false;
    std::vector<int32_t> layersToEnable;
    bool doWalkOnWayPoint = false;
    int firstWayPointIndex = 0;
    bool chooseFirstWayPointRandom = false;
    engine::Ref<engine::Transform> currentWayPoint;
    int currentWayPointIndex = 0;
    RANGE range = RANGE::ATTACKRANGE;
    float heightMultiplyer = 250.f;
    float distanceDelta = 0.25f;
    int framesCountFromLastStuck = 0;
    float totalDistanceFromLastStuck = 0.f;
    float timeSinceJump = 0.f;
    float lastEnableTime = 0.f;
    engine::Vector3 distanceToTarget{0, 0, 0};
    engine::Vector2 currentPos2D{0, 0};
    engine::Vector2 targetPos2D{0, 0};
    float distanceToStopAtNode = 1.f;
    float waitOnWayPointBeforeMovingToNext = 0.f;
    engine::Vector3 inputVectorTemp{0, 0, 0};
    std::array<engine::Collider*, 5> hitCollidersWalls{};
    engine::Ref<engine::GameObject> boxMesh;
    engine::Vector3 boxSize{0.3f, 0.5f, 0.2f};
    engine::Vector3 boxPosition{0, 0, 0};
    engine::Vector3 Offset{0, 0, 0};
    int collidersHitting = 0;

    // ---- parts, through the registry (looked up once)
    AICharacterScriptsContainer* registry();
    AIAdvanceController* AIAdvanceControllerInstance();
    UnitAnimator* animator();
    float distanceFromPlayer();
    engine::Transform* GFX();
    engine::Rigidbody* rb();
    engine::CapsuleCollider* capsule();
    WayPointGroup* wayPointGroup();
    UNITSTATE enemyState();
    void SetEnemyState(UNITSTATE state);

    void Init();
    void Hit(float resetTime);
    void DisableRootMotion();
    void RecheckForRootMotion();
    void AnimationLayerSetter();
    void SetCurrentWayPointNode(engine::Transform* nodeToSet, int indexToSet);
    void Ready();
    void StandStill();
    void SetVelocity(const engine::Vector3& velocity);
    void InitAfterDeath();

    // ---- hooks for designers
    void Evade();
    void Death();
    void MoveBack();
    void MoveRight();
    void MoveLeft();
    void ShowHitEffectAtPosition(const engine::Vector3& position);
    void TurnToRigidBodyDirection();
    void BumpedIntoCharacter(engine::Transform* target);
    void SetWayPointGroup() {}

    // ---- the frame's steps, public for tests
    void GroundCheck();
    bool WallSpotted();
    // True when there is a drop ahead (always false with ignoreCliffs).
    bool PitfallSpotted();
    void WalkOnWayPoint();
    void WalkToWayPoint(float arrivalDistance);
    void MoveForward(float speed);
    void Move(const engine::Vector3& direction, float speed);
    void TurnToTargetDirection(const engine::Vector3& direction, bool doForcefully);
    void SetAnimatorValues();
    // The next way point: one down (wrapping to the last) when walking in reverse, else one up.
    static int NextWayPointIndex(int index, int count, bool reverse);

    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    // Root motion moves the character while it walks; standing still (at a drop, a wall it
    // turns from, a wait) or in a state that allows no movement, the animation holds it.
    void OnAnimatorMove() override;

private:
    bool partsLooked_ = false;
    // The last move request was to stand still.
    bool standing_ = false;
    engine::Ref<AICharacterScriptsContainer> registry_;
    engine::RoutineHandle resetTimerCoroutine;
    void LookUpParts();
    void HorizontalDistance();
    engine::Routine HitReaction(float resetTime);
};
