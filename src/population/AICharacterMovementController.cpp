/*
 * Steers a character from node to node by turning probe results and its shared enemy state into
 * velocity requests. Update probes first and then decides, because the walking step reads the
 * flags the probes leave in fields. A decision ends in Move, which stores fixedVelocity and raises
 * updateVelocity, and FixedUpdate hands that to the rigidbody once. The enemy state lives in
 * AIAdvanceController and works both ways: Move refuses to move in the states listed in
 * NoMovementStates, and IDLE near a node is the signal to pick the next one. So the state has to
 * be set before the move is requested.
 */
#include "population/AICharacterMovementController.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/AICharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/EnemyManager.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AIAdvanceController.hpp"
#include "player/CharacterLayers.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "player/WayPointGroup.hpp"
#include "weapons/WeaponEffects.hpp"

#include <algorithm>
#include <cmath>

// The strings are the names that data and bindings refer to, so renaming a member is harmless as
// long as its string stays the same.
SKY_DEFINE_COMPONENT(AICharacterMovementController) {
    using M = AICharacterMovementController;
    r.Field("doRunWalkOnRootMotion", &M::doRunWalkOnRootMotion);
    r.Field("doRunWalkOnRootMotionDefaultValue", &M::doRunWalkOnRootMotionDefaultValue);
    r.Field("doReverseWalk", &M::doReverseWalk);
    r.Field("walkSpeed", &M::walkSpeed);
    r.Field("walkBackwardSpeed", &M::walkBackwardSpeed);
    r.Field("rotationSpeed", &M::rotationSpeed);
    r.Field("rotationSpeedWandering", &M::rotationSpeedWandering);
    r.Field("rotationSpeedStuck", &M::rotationSpeedStuck);
    r.Field("lookaheadDistance", &M::lookaheadDistance);
    r.Field("ignoreCliffs", &M::ignoreCliffs);
    r.Field("CollisionLayer", &M::CollisionLayer);
    r.Field("groundCollisionLayers", &M::groundCollisionLayers);
    r.Field("isInDanger", &M::isInDanger);
    r.Field("NoMovementStates", &M::NoMovementStates);
    r.Field("layersToEnable", &M::layersToEnable);
    r.Field("firstWayPointIndex", &M::firstWayPointIndex);
    r.Field("chooseFirstWayPointRandom", &M::chooseFirstWayPointRandom);
    r.Field("heightMultiplyer", &M::heightMultiplyer);
    r.Field("distanceDelta", &M::distanceDelta);
    r.Field("distanceToStopAtNode", &M::distanceToStopAtNode);
    r.Field("boxMesh", &M::boxMesh);
    r.Field("boxSize", &M::boxSize);
    // Hooks that designers bind by name.
    r.Method("Evade", &M::Evade);
    r.Method("Death", &M::Death);
    r.Method("MoveBack", &M::MoveBack);
    r.Method("MoveRight", &M::MoveRight);
    r.Method("MoveLeft", &M::MoveLeft);
    r.Method("TurnToRigidBodyDirection", &M::TurnToRigidBodyDirection);
    r.Method("DisableRootMotion", &M::DisableRootMotion);
    r.Method("RecheckForRootMotion", &M::RecheckForRootMotion);
    r.Method("SetWayPointGroup", &M::SetWayPointGroup);
}

namespace {
bool In(const std::vector<UNITSTATE>& list, UNITSTATE s) { return std::find(list.begin(), list.end(), s) != list.end(); }
}  // namespace

// ---------------------------------------------------------------- parts

void AICharacterMovementController::LookUpParts() {
    // The flag goes up before the lookup, so a container that is absent at the first call is not
    // searched for again. The accessors below then keep returning their fallbacks.
    if (partsLooked_) return;
    partsLooked_ = true;
    registry_ = GetComponent<AICharacterScriptsContainer>();
}

AICharacterScriptsContainer* AICharacterMovementController::registry() {
    LookUpParts();
    return registry_.get();
}
// This accessor and those below read the container anew at each call, so a part replaced there is
// picked up at once. Callers must expect null, for a missing container as well as for an empty
// slot.
AIAdvanceController* AICharacterMovementController::AIAdvanceControllerInstance() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->aIAdvanceController.get() : nullptr;
}
UnitAnimator* AICharacterMovementController::animator() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->unitAnimator.get() : nullptr;
}
// Zero also stands for an unknown distance, when the container or its distance controller is
// missing.
float AICharacterMovementController::distanceFromPlayer() {
    AICharacterScriptsContainer* r = registry();
    return r && r->distanceFromPlayerController ? r->distanceFromPlayerController->distanceFromPlayerValue : 0.f;
}
engine::Transform* AICharacterMovementController::GFX() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->rootTransformFroRagdol.get() : nullptr;
}
engine::Rigidbody* AICharacterMovementController::rb() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->_rigidBody.get() : nullptr;
}
engine::CapsuleCollider* AICharacterMovementController::capsule() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->capsuleCollider.get() : nullptr;
}
WayPointGroup* AICharacterMovementController::wayPointGroup() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->wayPointGroup.get() : nullptr;
}
// Without an AIAdvanceController the state reads as IDLE and SetEnemyState does nothing. With the
// default NoMovementStates, Move then requests zero velocity.
UNITSTATE AICharacterMovementController::enemyState() {
    AIAdvanceController* b = AIAdvanceControllerInstance();
    return b ? b->EnemyState() : UNITSTATE::IDLE;
}
void AICharacterMovementController::SetEnemyState(UNITSTATE state) {
    if (AIAdvanceController* b = AIAdvanceControllerInstance()) b->SetEnemyState(state);
}

// ---------------------------------------------------------------- set-up

void AICharacterMovementController::Init() {
    // Revival has to come first: it clears isValueOverridedAlread, which lets the last line of
    // Init restore the root motion default.
    if (isDead) InitAfterDeath();
    isInDanger = false;
    // An even draw switches reverse walking on. An odd draw leaves the field as it was, so a value
    // of true set beforehand survives.
    if (engine::Random::Range(1, 100) % 2 == 0) doReverseWalk = true;
    if (AIAdvanceController* b = AIAdvanceControllerInstance()) b->SetRigidbodyConstraints();
    if (!isValueOverridedAlread) doRunWalkOnRootMotion = doRunWalkOnRootMotionDefaultValue;
}

// Undoes what Death set: the animator's isDead flag, the object layer and the DEATH state. Pending
// coroutines and invokes are dropped first so that none left from the previous life can write
// state afterwards.
void AICharacterMovementController::InitAfterDeath() {
    StopAllCoroutines();
    CancelInvoke();
    isDead = false;
    if (UnitAnimator* a = animator()) a->SetAnimatorBool("isDead", false);
    StandStill();
    gameObject()->layer = engine::Layers::NameToLayer("Enemy");
    if (isActiveAndEnabled())
        if (UnitAnimator* a = animator()) a->FlickerCoroutine(2.f);
    SetEnemyState(UNITSTATE::IDLE);
    isValueOverridedAlread = false;
}

void AICharacterMovementController::OnEnable() {
    // WalkToWayPoint measures from this time: an arrival within the first 5 seconds after enabling
    // brings no pause.
    lastEnableTime = engine::Time::time();
    waitOnWayPointBeforeMovingToNext = 0.f;
}

void AICharacterMovementController::DisableRootMotion() {
    doRunWalkOnRootMotion = false;
    // Clearing the flag makes AnimationLayerSetter apply the layers again for the new root motion
    // value, since it returns early while the flag is set.
    layerWeightSetted = false;
    AnimationLayerSetter();
    // Tells Init to leave doRunWalkOnRootMotion alone, until InitAfterDeath lifts the override.
    isValueOverridedAlread = true;
}

void AICharacterMovementController::RecheckForRootMotion() {
    // A riding gadget, once it exists, also turns root motion off here.
    doRunWalkOnRootMotion = doRunWalkOnRootMotionDefaultValue;
    // The default restored here counts as an override too, so a later Init does not write the
    // field again.
    isValueOverridedAlread = true;
}

void AICharacterMovementController::AnimationLayerSetter() {
    if (layerWeightSetted) return;
    // The result of ApplyOnHub becomes the done flag, so a call that returns false is tried again
    // next time. It gets the address of doRunWalkOnRootMotion, not a copy.
    layerWeightSetted =
        CharacterLayers::ApplyOnHub(animator(), AIAdvanceControllerInstance(), layersToEnable, &doRunWalkOnRootMotion);
}

// The index must be the node's place in the group, because WalkOnWayPoint counts on from it to
// find the next node.
void AICharacterMovementController::SetCurrentWayPointNode(engine::Transform* nodeToSet, int indexToSet) {
    currentWayPoint = nodeToSet;
    currentWayPointIndex = indexToSet;
}

// ---------------------------------------------------------------- hits

void AICharacterMovementController::Hit(float resetTime) {
    isInDanger = true;
    // A new hit restarts the countdown. Otherwise two routines would run side by side and the
    // older one would keep forcing IDLE on its own schedule.
    if (resetTimerCoroutine) StopCoroutine(resetTimerCoroutine);
    resetTimerCoroutine = StartCoroutine(HitReaction(resetTime));
}

// Forces IDLE once per physics step until the time is used up. With 0.05 seconds and a step of
// 0.02 the rest goes 0.03, 0.01, -0.01, so IDLE is set three times. A time of zero or less ends at
// once, and isInDanger stays set when the routine ends.
engine::Routine AICharacterMovementController::HitReaction(float resetTime) {
    while (resetTime > 0.f) {
        co_await engine::WaitForFixedUpdate();
        SetEnemyState(UNITSTATE::IDLE);
        resetTime -= engine::Time::fixedDeltaTime();
    }
}

// ---------------------------------------------------------------- the frame

void AICharacterMovementController::Update() {
    doWalkOnWayPoint = false;
    // The three probes must precede WalkOnWayPoint, which acts on isGrounded, wallspotted and
    // cliffSpotted. The wall and drop probes look along moveDirection as the last move request
    // left it.
    GroundCheck();
    if (WayPointGroup* group = wayPointGroup()) {
        // Set for an empty group as well, although the character then falls through to Ready and
        // stands.
        doWalkOnWayPoint = true;
        if (!group->wayPoints.empty()) {
            WallSpotted();
            PitfallSpotted();
            WalkOnWayPoint();
            return;
        }
    }
    Ready();
}

void AICharacterMovementController::FixedUpdate() {
    engine::Rigidbody* body = rb();
    // Each request is applied once, after which physics owns the velocity until the next one.
    // While the body is kinematic the request stays pending.
    if (!updateVelocity || !body || body->isKinematic) return;
    body->SetVelocity(fixedVelocity);
    updateVelocity = false;
}

void AICharacterMovementController::OnAnimatorMove() {
    UnitAnimator* hub = animator();
    engine::Animator* a = hub ? hub->animator.get() : nullptr;
    // standing_ is needed besides the state list, because a character held at a drop or in the air
    // keeps its WALK state and its animation would otherwise carry it on.
    if (!a || !a->applyRootMotion || standing_ || In(NoMovementStates, enemyState())) return;
    a->ApplyBuiltinRootMotion();
}

void AICharacterMovementController::GroundCheck() {
    engine::CapsuleCollider* c = capsule();
    if (!c) {
        // Without a collider the character counts as airborne, which makes WalkToWayPoint hold it
        // in place.
        isGrounded = false;
        return;
    }
    const engine::Bounds b = c->bounds();
    // The lower sphere is centred 0.1 above the bottom of the bounds, so the test reaches below
    // the feet by the radius less 0.1. With a half height of 0.9 and a radius of 0.3 it ends 1.1
    // under the centre, 0.2 beneath the bounds.
    const engine::Vector3 end = b.center + engine::Vector3(0, -(b.extents.y - 0.1f), 0);
    isGrounded = engine::Physics::CheckCapsule(b.center, end, c->radius, groundCollisionLayers);
    if (UnitAnimator* a = animator()) a->SetAnimatorBool("isGrounded", isGrounded);
}

bool AICharacterMovementController::WallSpotted() {
    engine::CapsuleCollider* c = capsule();
    Offset = engine::SafeNormalize(moveDirection) * lookaheadDistance;
    boxPosition = transform()->position() + (c ? c->center : engine::Vec3::zero) + Offset;
    const engine::Quaternion rotation = transform()->rotation();
    // boxSize holds half extents, and the result array has room for 5 colliders, which is enough
    // as one hit decides the outcome.
    collidersHitting = engine::Physics::OverlapBoxNonAlloc(boxPosition, boxSize, hitCollidersWalls, rotation,
                                                           CollisionLayer, engine::QueryTriggerInteraction::Ignore);
    // The optional marker object shows the probe. Its scale is twice the half extents, so the
    // default 0.3, 0.5, 0.2 is drawn as 0.6 by 1.0 by 0.4.
    if (engine::GameObject* shown = boxMesh.get()) {
        shown->transform()->SetPosition(boxPosition);
        shown->transform()->SetRotation(rotation);
        shown->transform()->SetLocalScale(boxSize * 2.f);
    }
    wallspotted = false;
    // Reads just the entries this query filled, since later slots may still hold colliders from an
    // earlier frame.
    for (int i = 0; i < collidersHitting; ++i)
        if (engine::Collider* hit = hitCollidersWalls[i])
            if (CollisionLayer & (1u << hit->gameObject()->layer)) wallspotted = true;
    return wallspotted;
}

bool AICharacterMovementController::PitfallSpotted() {
    if (ignoreCliffs) {
        cliffSpotted = false;
        return false;
    }
    engine::CapsuleCollider* c = capsule();
    // The probe starts ahead of the capsule's edge: a radius of 0.3 and a lookahead of 0.4 give a
    // reach of 0.7.
    const float reach = (c ? c->radius : 0.f) + lookaheadDistance;
    // Shifted along the world's x axis only, as the probe always was.
    const engine::Vector3 origin = transform()->position() + engine::Vector3(0, 0.3f, 0) +
                                   engine::Vec3::right * reach * engine::SafeNormalize(moveDirection).x;
    engine::RaycastHit hit;
    // The ray starts 0.3 above the position and is 1 long, so ground more than 0.7 below the
    // position counts as a drop. Walkable ground must be in CollisionLayer, not merely in
    // groundCollisionLayers, or level floor would count as a drop too.
    cliffSpotted = !engine::Physics::Raycast(origin, engine::Vec3::down, hit, 1.f, CollisionLayer,
                                             engine::QueryTriggerInteraction::Ignore);
    return cliffSpotted;
}

// Measures over x and z, so a node placed above or below the character can still be reached. It
// refreshes distance and range together; when the node is gone, distance keeps its last value.
void AICharacterMovementController::HorizontalDistance() {
    if (!currentWayPoint) {
        // A way point that is gone counts as far away.
        range = RANGE::FARRANGE;
        return;
    }
    const engine::Vector3 at = transform()->position();
    const engine::Vector3 to = currentWayPoint->position();
    distanceToTarget = to - at;
    currentPos2D = {at.x, at.z};
    targetPos2D = {to.x, to.z};
    distance = glm::distance(currentPos2D, targetPos2D);
    range = distance <= distanceToStopAtNode ? RANGE::ATTACKRANGE : RANGE::FARRANGE;
}

// With 4 nodes, 3 goes to 0 forwards and 0 goes to 3 in reverse. An empty list gives 0, so callers
// must check for emptiness before indexing.
int AICharacterMovementController::NextWayPointIndex(int index, int count, bool reverse) {
    if (count <= 0) return 0;
    if (reverse) return index - 1 < 0 ? count - 1 : index - 1;
    return index + 1 >= count ? 0 : index + 1;
}

void AICharacterMovementController::WalkOnWayPoint() {
    WayPointGroup* group = wayPointGroup();
    if (!group || group->wayPoints.empty()) return;
    const int count = static_cast<int>(group->wayPoints.size());
    // Runs at the first walk and again whenever the node reference has become null. A configured
    // first index outside the list falls back to node 0.
    if (!currentWayPoint) {
        currentWayPointIndex = chooseFirstWayPointRandom ? engine::Random::Range(0, count)
                               : firstWayPointIndex >= 0 && firstWayPointIndex < count ? firstWayPointIndex
                                                                                       : 0;
        currentWayPoint = group->wayPoints[currentWayPointIndex];
    }
    HorizontalDistance();
    // This is the state left by the previous frame. A character in danger ends its walking frames
    // in RUN, which resets the counters below, so the stuck check concerns walking characters.
    if (enemyState() == UNITSTATE::WALK) {
        ++framesCountFromLastStuck;
        totalDistanceFromLastStuck += distance;
        if (framesCountFromLastStuck > 90) {
            const float average = totalDistanceFromLastStuck / static_cast<float>(framesCountFromLastStuck);
            framesCountFromLastStuck = 0;
            totalDistanceFromLastStuck = 0.f;
            // The average lags behind the current distance while the character makes progress. At
            // 0.03 units a frame it lies about 1.35 above it after 91 frames, well over the
            // default distanceDelta of 0.25. Held at 2.0 throughout, the two are equal and the
            // jump is triggered. Beyond 3 units no jump is tried.
            if (distance < 3.f && std::fabs(average - distance) < distanceDelta) {
                UnitAnimator* hub = animator();
                if (engine::Animator* a = hub ? hub->animator.get() : nullptr) a->SetTrigger("Jump");
                if (engine::Rigidbody* body = rb())
                    body->AddForce(heightMultiplyer * (transform()->forward() + engine::Vec3::up),
                                   engine::ForceMode::Impulse);
                // Drops any pending velocity request, which FixedUpdate would otherwise write over
                // the impulse.
                updateVelocity = false;
                // Despite its name this is time remaining. Until the 0.3 seconds have run down,
                // WalkOnWayPoint returns before asking for a velocity, so the impulse can carry
                // the character.
                timeSinceJump = 0.3f;
                PlayerReport::NoteAbout("pedestrian jumped", gameObject(), {{"distance", distance}});
                return;
            }
        }
    } else {
        framesCountFromLastStuck = 0;
        totalDistanceFromLastStuck = 0.f;
    }
    timeSinceJump = std::max(0.f, timeSinceJump - engine::Time::deltaTime());
    if (timeSinceJump > 0.f) return;
    // Both conditions matter: range already reports arrival at distanceToStopAtNode, 1 by default,
    // while IDLE comes from WalkToWayPoint at 0.4. Without the IDLE test a walking character would
    // switch nodes as soon as it came within 1.
    if (range == RANGE::ATTACKRANGE && enemyState() == UNITSTATE::IDLE) {
        currentWayPointIndex = NextWayPointIndex(currentWayPointIndex, count, doReverseWalk);
        currentWayPoint = group->wayPoints[currentWayPointIndex];
    }
    // The exact comparison works because the countdown is clamped with max and so ends at
    // precisely zero.
    if (waitOnWayPointBeforeMovingToNext == 0.f) {
        WalkToWayPoint(0.4f);
    } else {
        waitOnWayPointBeforeMovingToNext = std::max(0.f, waitOnWayPointBeforeMovingToNext - engine::Time::deltaTime());
        StandStill();
    }
}

void AICharacterMovementController::WalkToWayPoint(float arrivalDistance) {
    // WALK has to be set before MoveForward, since Move answers the default IDLE state with zero
    // velocity.
    SetEnemyState(UNITSTATE::WALK);
    if (distance < arrivalDistance) {
        // No pause for a character in danger or enabled for 5 seconds or less; it heads on to the
        // next node.
        if (!isInDanger && engine::Time::time() - lastEnableTime > 5.f) waitOnWayPointBeforeMovingToNext = 2.f;
        // This IDLE is what lets WalkOnWayPoint advance to the next node in the following frame.
        SetEnemyState(UNITSTATE::IDLE);
        StandStill();
        PlayerReport::NoteAbout("pedestrian arrived", gameObject(),
                                {{"wayPoint", currentWayPointIndex}, {"wait", waitOnWayPointBeforeMovingToNext}});
        return;
    }
    if (!isGrounded) {
        // The state is still WALK here, so with the default list Move keeps the vertical speed and
        // adds gravity: the character falls without drifting sideways.
        StandStill();
        return;
    }
    engine::Transform* point = currentWayPoint.get();
    if (wallspotted || cliffSpotted) {
        // A blocked character turns towards the node's right axis instead of the node itself, at
        // the stuck rate. Once free, rotationSpeed climbs back by 1 per second: from 0.8 to 3
        // takes 2.2 seconds.
        rotationSpeed = rotationSpeedStuck;
        if (point) TurnToTargetDirection(point->right(), false);
    } else {
        rotationSpeed = engine::Mathf::MoveTowards(rotationSpeed, rotationSpeedWandering, engine::Time::deltaTime());
        if (point) TurnToTargetDirection(point->position() - transform()->position(), false);
    }
    // Set before MoveForward so that the animator receives RUN in the same frame. The requested
    // speed does not change with it.
    if (isInDanger) SetEnemyState(UNITSTATE::RUN);
    // With root motion on, the horizontal speed is zero and OnAnimatorMove supplies the travel,
    // while Move still looks after the vertical speed.
    MoveForward(doRunWalkOnRootMotion ? 0.f : walkSpeed);
}

void AICharacterMovementController::TurnToTargetDirection(const engine::Vector3& direction, bool doForcefully) {
    if (AIAdvanceController* b = AIAdvanceControllerInstance()) b->TurnToTargetDirection(direction, doForcefully, rotationSpeed);
}

void AICharacterMovementController::TurnToRigidBodyDirection() {
    if (engine::Rigidbody* body = rb()) TurnToTargetDirection(body->velocity(), false);
}

// ---------------------------------------------------------------- moves

void AICharacterMovementController::Move(const engine::Vector3& direction, float speed) {
    if (In(NoMovementStates, enemyState())) {
        fixedVelocity = engine::Vec3::zero;
    } else {
        engine::Rigidbody* body = rb();
        const float vy = body ? body->velocity().y : 0.f;
        fixedVelocity = {direction.x * speed, vy + engine::Physics::gravity().y * engine::Time::fixedDeltaTime(),
                         direction.z * speed};
    }
    updateVelocity = true;
}

// Bypasses the NoMovementStates test that Move makes, so the velocity is requested whatever the
// state.
void AICharacterMovementController::SetVelocity(const engine::Vector3& velocity) {
    fixedVelocity = velocity;
    updateVelocity = true;
}

void AICharacterMovementController::MoveForward(float speed) {
    const engine::Vector3 f = transform()->forward();
    moveDirection = {f.x, 0.f, f.z};
    // Probes again because moveDirection has just been set from the current heading, while the
    // probe in Update used the earlier one. On a drop moveDirection is kept, so the next frame
    // looks the same way and turns aside.
    if (PitfallSpotted()) {
        StandStill();
        return;
    }
    standing_ = false;
    // A negative speed stands for walkSpeed; zero is a real value, used with root motion.
    Move(moveDirection, speed < 0.f ? walkSpeed : speed);
    SetAnimatorValues();
}

void AICharacterMovementController::MoveBack() {
    const engine::Vector3 f = transform()->forward();
    moveDirection = {-f.x, 0.f, -f.z};
    if (PitfallSpotted()) {
        StandStill();
        return;
    }
    standing_ = false;
    Move(moveDirection, walkBackwardSpeed);
    SetAnimatorValues();
}

void AICharacterMovementController::MoveRight() {
    engine::Rigidbody* body = rb();
    const engine::Vector3 right = body ? body->rotation() * engine::Vec3::right : transform()->right();
    moveDirection = {right.x, 0.f, right.z};
    if (PitfallSpotted()) return;
    standing_ = false;
    // Sidesteps go at a third of the walking speed, 0.65 with the default 1.95.
    Move(moveDirection, walkSpeed / 3.f);
    SetAnimatorValues();
}

void AICharacterMovementController::MoveLeft() {
    engine::Rigidbody* body = rb();
    const engine::Vector3 right = body ? body->rotation() * engine::Vec3::right : transform()->right();
    moveDirection = {-right.x, 0.f, -right.z};
    if (PitfallSpotted()) return;
    standing_ = false;
    Move(moveDirection, walkSpeed / 3.f);
    SetAnimatorValues();
}

// Stops the character without touching its enemy state, unlike Ready. Raising standing_ also stops
// OnAnimatorMove from applying root motion.
void AICharacterMovementController::StandStill() {
    standing_ = true;
    Move(engine::Vec3::zero, 0.f);
    SetAnimatorValues();
}

void AICharacterMovementController::Ready() {
    // IDLE is set before Move so that the request is judged against the new state.
    SetEnemyState(UNITSTATE::IDLE);
    if (UnitAnimator* a = animator()) {
        a->SetAnimatorTrigger("Idle");
        a->SetAnimatorFloat("MovementSpeed", 0.f);
        a->SetAnimatorFloat("Vertical", 0.f);
        a->SetAnimatorFloat("Horizontal", 0.f);
    }
    standing_ = true;
    Move(engine::Vec3::zero, 0.f);
}

void AICharacterMovementController::SetAnimatorValues() {
    UnitAnimator* a = animator();
    if (!a) return;
    engine::Rigidbody* body = rb();
    // Normalising before y is dropped makes the result the horizontal share of the motion, not a
    // speed. A velocity of (3, -4, 0) becomes (0.6, -0.8, 0) and gives 0.36, whereas level motion
    // gives 1 at any pace. A nearly vertical fall lands under the 0.05 limit and shows as
    // standing.
    engine::Vector3 v = engine::SafeNormalize(body ? body->velocity() : engine::Vec3::zero);
    v.y = 0.f;
    // The inverse rotation brings the direction into the character's own frame, so z drives
    // Vertical and x drives Horizontal.
    const engine::Vector3 l = glm::inverse(transform()->rotation()) * v;
    inputVectorTemp = l;
    const float speed = engine::SqrMagnitude(l);
    if (speed < 0.05f) {
        a->SetAnimatorFloat("Horizontal", 0.f);
        a->SetAnimatorFloat("Vertical", 0.f);
        a->SetAnimatorFloat("MovementSpeed", 0.f);
    } else {
        a->SetAnimatorFloat("Horizontal", l.x);
        a->SetAnimatorFloat("Vertical", l.z);
        a->SetAnimatorFloat("MovementSpeed", speed);
    }
    // The animator sees the enum's number, so reordering UNITSTATE would change which animation
    // state it selects.
    a->SetAnimatorFloat("CurrentLocomotionState", static_cast<float>(static_cast<int>(enemyState())));
}

// ---------------------------------------------------------------- designer hooks

void AICharacterMovementController::Evade() {
    lastTimeEvade = engine::Time::time();
    // DEFEND is in the default NoMovementStates, so Move requests no motion while it lasts.
    SetEnemyState(UNITSTATE::DEFEND);
    if (UnitAnimator* a = animator()) {
        a->ShowDefendEffect();
        a->SetAnimatorTrigger("Evade");
        a->SetAnimatorFloat("EvadeIndex", static_cast<float>(engine::Random::Range(1, 3)));
    }
    GlobalAudioPlayer::PlaySFX("DefendHit");
}

void AICharacterMovementController::Death() {
    // Must come first: a HitReaction still running would put IDLE back over the DEATH state set at
    // the end.
    StopAllCoroutines();
    CancelInvoke();
    isDead = true;
    if (UnitAnimator* a = animator()) a->SetAnimatorBool("isDead", true);
    StandStill();
    EnemyManager::RemoveEnemyFromList(gameObject());
    // Takes the body off the layer that InitAfterDeath puts it back on.
    gameObject()->layer = engine::Layers::NameToLayer("Environment");
    if (UnitAnimator* a = animator()) a->SetAnimatorTrigger("Death");
    GlobalAudioPlayer::PlaySFXAtPosition("EnemyDeath", transform()->position());
    SetEnemyState(UNITSTATE::DEATH);
}

void AICharacterMovementController::ShowHitEffectAtPosition(const engine::Vector3& position) {
    WeaponEffects* effects = WeaponEffects::Instance();
    if (effects && capsule()) effects->ImpactEffects(capsule(), position, false, false, transform()->forward());
}

void AICharacterMovementController::BumpedIntoCharacter(engine::Transform* target) {
    if (UnitAnimator* a = animator()) a->SetAnimatorTrigger("Hit");
    // Without a target the Hit trigger has already fired, but HitIndex and the state keep their
    // previous values.
    if (!target) {
        engine::Log::Error(this, "Target GameObject is not assigned.");
        return;
    }
    // The signed angle picks the reaction: 30 degrees gives index 11, -30 gives 12 and 150 gives
    // 13.
    const float a = engine::SignedAngle(transform()->forward(), target->position() - transform()->position(),
                                        transform()->up());
    int index = 13;
    if (a > 0.f && a < 100.f) {
        index = 11;
        engine::Log::Info(this, "Target is in front right.");
    } else if (a > -100.f && a < 0.f) {
        index = 12;
        engine::Log::Info(this, "Target is in front left.");
    } else {
        engine::Log::Info(this, "Target is behind.");
    }
    if (UnitAnimator* hub = animator()) hub->SetAnimatorFloat("HitIndex", static_cast<float>(index));
    SetEnemyState(UNITSTATE::HIT);
}
