/*
 * Drives a companion who is either on foot or seated, with walkTowardsTarget as the switch:
 * TrySeat clears it, EjectPassenger sets it. Each frame Update probes the ground, walls and drops
 * first, then walks, holds the seat or gets out, depending on that flag and on whether the player
 * drives. Walking never touches the body directly: Move stores a wanted velocity, and FixedUpdate
 * hands it over at the next physics step. The trigger callbacks do the seating, between those
 * frames.
 */
#include "population/PassengerController_CarBikePickAble.hpp"

#include "core/base/CurrentPlayerStruct.hpp"
#include "core/base/EnumsClass.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/WayPointGroup.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/HandleTriggerType.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(PassengerController_CarBikePickAble) {
    using P = PassengerController_CarBikePickAble;
    r.Field("doFollowPlayer", &P::doFollowPlayer);
    r.Field("walkTowardsTarget", &P::walkTowardsTarget);
    r.Field("distanceToStop", &P::distanceToStop);
    r.Field("wayPointGroup", &P::wayPointGroup);
    r.Field("firstWayPointIndex", &P::firstWayPointIndex);
    r.Field("chooseFirstWayPointRandom", &P::chooseFirstWayPointRandom);
    r.Field("doReverseWalk", &P::doReverseWalk);
    r.Field("doUnlimitedLoopMovement", &P::doUnlimitedLoopMovement);
    r.Field("currentWayPointIndex", &P::currentWayPointIndex);
    r.Field("distanceToStopAtNode", &P::distanceToStopAtNode);
    r.Field("walkSpeed", &P::walkSpeed);
    r.Field("walkBackwardSpeed", &P::walkBackwardSpeed);
    r.Field("doRunWalkOnRootMotion", &P::doRunWalkOnRootMotion);
    r.Field("rotationSpeed", &P::rotationSpeed);
    r.Field("rotationSpeedWandering", &P::rotationSpeedWandering);
    r.Field("rotationSpeedStuck", &P::rotationSpeedStuck);
    r.Field("lookaheadDistance", &P::lookaheadDistance);
    r.Field("ignoreCliffs", &P::ignoreCliffs);
    r.Field("CollisionLayer", &P::CollisionLayer);
    r.Field("groundCollisionLayers", &P::groundCollisionLayers);
    r.Field("boxSize", &P::boxSize);
    r.Field("boxMesh", &P::boxMesh);
    r.Field("carOffset", &P::carOffset);
    r.Field("bikeOffset", &P::bikeOffset);
    r.Field("animator", &P::animator);
    r.Field("rb", &P::rb);
    r.Field("capsule", &P::capsule);
    r.Field("onGetInVehicleEvent", &P::onGetInVehicleEvent);
    r.Field("onGetOutVehicleEvent", &P::onGetOutVehicleEvent);
    r.Method("EjectPassenger", &P::EjectPassenger);
    r.Method("Ready", &P::Ready);
    r.Method("StandStill", &P::StandStill);
    r.Method("MoveBack", &P::MoveBack);
    r.Method("MoveRight", &P::MoveRight);
    r.Method("MoveLeft", &P::MoveLeft);
    r.Method("TurnToRigidBodyDirection", &P::TurnToRigidBodyDirection);
    r.Method("AssignNewWayPointSystem", &P::AssignNewWayPointSystem);
}

namespace {
// Drops the height, so that slopes and steps change neither distances nor headings.
engine::Vector3 Flat(const engine::Vector3& v) { return {v.x, 0.f, v.z}; }
}  // namespace

void PassengerController_CarBikePickAble::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    if (!capsule) capsule = GetComponent<engine::CapsuleCollider>();
}

// The animator receives the enum's number as a float, so reordering UNITSTATE would change what
// the animator reads.
void PassengerController_CarBikePickAble::SetState(UNITSTATE state) {
    enemyState = state;
    if (engine::Animator* a = animator.get()) a->SetFloat("CurrentLocomotionState", static_cast<float>(static_cast<int>(state)));
}

bool PassengerController_CarBikePickAble::PlayerDrives() const {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    return scene && scene->CurrentPlayer().State() == CurrentPlayerStateEnum::Driving;
}

// With four points, going forward from 3 gives 0 when looping and 3 otherwise; in reverse, 0 gives
// 3 or 0. An empty path also returns 0, so the caller must check the count before indexing.
int PassengerController_CarBikePickAble::NextWayPointIndex(int index, int count, bool reverse, bool loop) {
    if (count <= 0) return 0;
    if (reverse) {
        if (index - 1 >= 0) return index - 1;
        return loop ? count - 1 : 0;
    }
    if (index + 1 < count) return index + 1;
    return loop ? 0 : count - 1;
}

// ---------------------------------------------------------------- probes (as a pedestrian's)

void PassengerController_CarBikePickAble::GroundCheck() {
    engine::CapsuleCollider* c = capsule.get();
    // A seated passenger's capsule is a trigger and counts as grounded without a probe. With no
    // capsule at all the result is false, which keeps WalkTo standing still.
    if (!c || c->isTrigger) {
        isGrounded = c != nullptr;
    } else {
        const engine::Bounds b = c->bounds();
        // The lower end lies 0.1 m above the bottom of the bounds, so the probe reaches under the
        // feet by the radius less 0.1 m: a radius of 0.3 m finds ground up to 0.2 m below.
        const engine::Vector3 end = b.center + engine::Vector3(0, -(b.extents.y - 0.1f), 0);
        isGrounded = engine::Physics::CheckCapsule(b.center, end, c->radius, groundCollisionLayers);
    }
    if (engine::Animator* a = animator.get()) a->SetBool("isGrounded", isGrounded);
}

bool PassengerController_CarBikePickAble::WallSpotted() {
    engine::CapsuleCollider* c = capsule.get();
    // The box is placed along moveDirection as the last move left it, so this looks where the
    // passenger was heading in the previous frame.
    const engine::Vector3 at = transform()->position() + (c ? c->center : engine::Vector3(0.f)) +
                               engine::SafeNormalize(moveDirection) * lookaheadDistance;
    const engine::Quaternion rotation = transform()->rotation();
    const int n = engine::Physics::OverlapBoxNonAlloc(at, boxSize, hitCollidersWalls, rotation, CollisionLayer,
                                                      engine::QueryTriggerInteraction::Ignore);
    if (engine::GameObject* shown = boxMesh.get()) {
        shown->transform()->SetPosition(at);
        shown->transform()->SetRotation(rotation);
        // boxSize holds half extents, as the overlap query takes them, so the visible box needs
        // twice that.
        shown->transform()->SetLocalScale(boxSize * 2.f);
    }
    wallspotted = false;
    // Only the first n slots belong to this query; the rest may still hold colliders from earlier
    // frames. Colliders on the passenger's own body are passed over, or it would be its own wall.
    for (int i = 0; i < n; ++i)
        if (engine::Collider* hit = hitCollidersWalls[static_cast<size_t>(i)])
            if (hit->attachedRigidbody() != rb.get() && (CollisionLayer & (1u << hit->gameObject()->layer))) wallspotted = true;
    return wallspotted;
}

// The ray starts 0.3 m above the transform's position and is 1 m long, so ground more than 0.7 m
// below that position counts as a drop. With a radius of 0.3 m and a lookahead of 0.4 m it looks
// 0.7 m ahead. Walkable ground must be in CollisionLayer, not just in groundCollisionLayers, or
// walking forward stops.
bool PassengerController_CarBikePickAble::PitfallSpotted() {
    if (ignoreCliffs) return cliffSpotted = false;
    engine::CapsuleCollider* c = capsule.get();
    const float reach = (c ? c->radius : 0.f) + lookaheadDistance;
    const engine::Vector3 origin = transform()->position() + engine::Vector3(0, 0.3f, 0) +
                                   engine::SafeNormalize(Flat(moveDirection)) * reach;
    engine::RaycastHit hit;
    cliffSpotted = !engine::Physics::Raycast(origin, engine::Vec3::down, hit, 1.f, CollisionLayer,
                                             engine::QueryTriggerInteraction::Ignore);
    return cliffSpotted;
}

// Fills the distance that WalkTo compares with its arrival limit, so it must run first and for the
// same target. A null target leaves the old distance in place, which is harmless there because
// WalkTo tests the target itself.
void PassengerController_CarBikePickAble::MeasureDistance(engine::Transform* target) {
    if (!target) {
        range = RANGE::FARRANGE;
        return;
    }
    distance = engine::Distance(Flat(transform()->position()), Flat(target->position()));
    range = distance <= distanceToStopAtNode ? RANGE::ATTACKRANGE : RANGE::FARRANGE;
}

// ---------------------------------------------------------------- moves

void PassengerController_CarBikePickAble::Move(const engine::Vector3& direction, float speed) {
    // IDLE is in the default list, so a caller must set a walking state before asking for
    // movement. In a listed state the vertical speed is zeroed too, whereas standing still in WALK
    // goes on falling.
    if (std::find(NoMovementStates.begin(), NoMovementStates.end(), enemyState) != NoMovementStates.end()) {
        fixedVelocity = engine::Vector3(0.f);
    } else {
        engine::Rigidbody* body = rb.get();
        // The fall speed comes from the body and not from the pending fixedVelocity, so several
        // frames before one physics step add gravity only once. With gravity at -9.81 and a step
        // of 0.02 s, a resting body is given about -0.2 m/s.
        const float vy = body ? body->velocity().y : 0.f;
        fixedVelocity = {direction.x * speed, vy + engine::Physics::gravity().y * engine::Time::fixedDeltaTime(),
                         direction.z * speed};
    }
    updateVelocity = true;
}

void PassengerController_CarBikePickAble::SetVelocity(const engine::Vector3& velocity) {
    fixedVelocity = velocity;
    updateVelocity = true;
}

void PassengerController_CarBikePickAble::StandStill() { Move(engine::Vector3(0.f), 0.f); }

void PassengerController_CarBikePickAble::Ready() {
    // The state goes to IDLE first, so the Move at the end takes the branch that stops the body
    // completely.
    SetState(UNITSTATE::IDLE);
    if (engine::Animator* a = animator.get()) {
        a->SetTrigger("Idle");
        a->SetFloat("MovementSpeed", 0.f);
        a->SetFloat("Vertical", 0.f);
        a->SetFloat("Horizontal", 0.f);
    }
    Move(engine::Vector3(0.f), 0.f);
}

void PassengerController_CarBikePickAble::MoveForward(float speed) {
    // The heading is stored before the probe, since WalkTo has just turned the body and the drop
    // test in Update used the older direction. It is kept even when the step is refused, so the
    // next frame's probes look along the new facing.
    moveDirection = Flat(transform()->forward());
    if (PitfallSpotted()) {
        StandStill();
        return;
    }
    Move(moveDirection, speed);
}

// Backing and sidestepping run no drop test of their own, unlike MoveForward.
void PassengerController_CarBikePickAble::MoveBack() {
    moveDirection = -Flat(transform()->forward());
    Move(moveDirection, walkBackwardSpeed);
}
void PassengerController_CarBikePickAble::MoveRight() {
    moveDirection = Flat(transform()->right());
    Move(moveDirection, walkSpeed);
}
void PassengerController_CarBikePickAble::MoveLeft() {
    moveDirection = -Flat(transform()->right());
    Move(moveDirection, walkSpeed);
}

void PassengerController_CarBikePickAble::TurnToward(const engine::Vector3& direction) {
    const engine::Vector3 flat = Flat(direction);
    // A direction with almost no horizontal part gives no usable heading, so the facing is kept.
    if (engine::SqrMagnitude(flat) < 1e-6f) return;
    const engine::Quaternion want = engine::LookRotation(engine::SafeNormalize(flat));
    // This is a share of the remaining angle, not a fixed turn rate: speed 3 at 60 frames per
    // second closes about 5% of the gap each frame. The clamp keeps a long frame from turning past
    // the target.
    const float t = std::clamp(rotationSpeed * engine::Time::deltaTime(), 0.f, 1.f);
    transform()->SetRotation(glm::slerp(transform()->rotation(), want, t));
}

void PassengerController_CarBikePickAble::TurnToRigidBodyDirection() {
    if (engine::Rigidbody* body = rb.get()) TurnToward(body->velocity());
}

void PassengerController_CarBikePickAble::WalkTo(engine::Transform* target, float arrival) {
    // WALK must be set before any move, because Move refuses to carry an idle passenger.
    SetState(UNITSTATE::WALK);
    if (!target || distance < arrival) {
        SetState(UNITSTATE::IDLE);
        StandStill();
        return;
    }
    if (!isGrounded) {
        StandStill();
        return;
    }
    const engine::Vector3 toTarget = target->position() - transform()->position();
    if (wallspotted || cliffSpotted) {
        // When blocked, the passenger turns slowly toward the target's right-hand direction
        // instead of the target, which leads it along the obstacle rather than into it.
        rotationSpeed = rotationSpeedStuck;
        TurnToward(target->right());
    } else {
        const float step = engine::Time::deltaTime();
        // The turn speed returns to its wandering value by 1 per second, so after an obstacle the
        // defaults take 2.2 s to climb from 0.8 to 3. The min and max stop it from overshooting
        // from either side.
        rotationSpeed = rotationSpeed < rotationSpeedWandering ? std::min(rotationSpeed + step, rotationSpeedWandering)
                                                               : std::max(rotationSpeed - step, rotationSpeedWandering);
        TurnToward(toTarget);
    }
    // With root motion the walk clip supplies the forward travel, so a speed of 0 is passed and
    // Move contributes only the fall.
    MoveForward(doRunWalkOnRootMotion ? 0.f : walkSpeed);
}

void PassengerController_CarBikePickAble::WalkOnWayPoints() {
    WayPointGroup* group = wayPointGroup.get();
    const int count = group ? static_cast<int>(group->wayPoints.size()) : 0;
    if (count == 0) return;
    // The starting point is chosen on the first walking frame, or again if the current one has
    // gone. A first index beyond the path falls back to 0.
    if (!currentWayPoint) {
        if (chooseFirstWayPointRandom)
            currentWayPointIndex = engine::Random::Range(0, count);
        else
            currentWayPointIndex = firstWayPointIndex < count ? firstWayPointIndex : 0;
        currentWayPoint = group->wayPoints[static_cast<size_t>(currentWayPointIndex)];
    }
    // The old target is held for this whole frame, because the distance was measured to it and
    // would be wrong for the point chosen below.
    engine::Transform* walkingTo = currentWayPoint.get();
    MeasureDistance(walkingTo);
    // Advancing at 1 m, before the 0.4 m arrival limit, lets the passenger pass through middle
    // points without idling. At the end of a path that does not loop the index stays put, so it
    // walks on to 0.4 m and stops.
    if (walkingTo && distance <= distanceToStopAtNode) {
        currentWayPointIndex = NextWayPointIndex(currentWayPointIndex, count, doReverseWalk, doUnlimitedLoopMovement);
        currentWayPoint = group->wayPoints[static_cast<size_t>(currentWayPointIndex)];
    }
    WalkTo(walkingTo, kWayPointArrival);
}

// ---------------------------------------------------------------- the frame

void PassengerController_CarBikePickAble::Update() {
    GroundCheck();
    WayPointGroup* group = wayPointGroup.get();
    if (!doFollowPlayer && (!group || group->wayPoints.empty())) {
        Ready();
        return;
    }
    // Both probes must run before WalkTo, which reads their flags to choose between steering to
    // the target and turning aside.
    WallSpotted();
    PitfallSpotted();
    const bool drives = PlayerDrives();
    // On foot the passenger walks whether or not the player drives. Seated, it keeps its seat
    // while the player drives and gets out otherwise.
    if (walkTowardsTarget || drives) {
        // Stopping 2 m away would leave it short of the entry handle, so the limit shrinks until
        // it can touch the trigger.
        if (drives) distanceToStop = kDrivingArrival;
        if (!walkTowardsTarget) {
            KeepSeat();
            return;
        }
    } else {
        // Seated and the player is out: out of the car, following again.
        distanceToStop = kFollowArrival;
        // EjectPassenger does not detach from the seat, so this has to be done here; any other
        // caller must unparent the passenger itself.
        transform()->SetParent(nullptr);
        EjectPassenger();
        walkTowardsTarget = true;
    }
    if (doFollowPlayer) {
        PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
        engine::Transform* target = player ? player->transform() : nullptr;
        MeasureDistance(target);
        WalkTo(target, distanceToStop);
    } else {
        WalkOnWayPoints();
    }
}

void PassengerController_CarBikePickAble::FixedUpdate() {
    engine::Rigidbody* body = rb.get();
    // One request serves one physics step. On a kinematic body, as when seated, it stays pending
    // until a newer Move replaces it or the body is dynamic again.
    if (!updateVelocity || !body || body->isKinematic) return;
    body->SetVelocity(fixedVelocity);
    updateVelocity = false;
}

void PassengerController_CarBikePickAble::KeepSeat() {
    // TrySeat normally fills this; the search upward serves a passenger that is under a vehicle
    // without having gone through it.
    if (!vsc) vsc = transform()->GetComponentInParent<VehicleScriptsContainer>();
    VehicleScriptsContainer* vehicle = vsc.get();
    if (!vehicle) return;
    if (vehicle->vehicleType == VehicleType::FourWheeler)
        transform()->SetLocalPosition(carOffset);
    else if (vehicle->vehicleType == VehicleType::TwoWheeler)
        transform()->SetLocalPosition(bikeOffset);
    else
        return;
    // The quaternion takes w first, so this is no rotation: the passenger faces as the seat does.
    transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

// ---------------------------------------------------------------- seating

void PassengerController_CarBikePickAble::TrySeat(engine::Collider* other) {
    // Seated already: the other collider touching the handle in the same step seats nobody twice.
    if (!walkTowardsTarget || !other || !other->gameObject()->CompareTag("HandleTrigger")) return;
    // A break anywhere along handle, vehicle and driver leaves the passenger walking, with nothing
    // changed yet.
    auto* handle = other->GetComponent<HandleTriggerType>();
    VehicleScriptsContainer* vehicle = handle ? handle->VehicleScriptsContainerInstance() : nullptr;
    AIVehicle* driver = vehicle ? vehicle->aIVehicle.get() : nullptr;
    // Only the vehicle the player drives takes the passenger.
    if (!driver || driver->vehicleStatus != VehicleStatus::Player) return;
    vsc = vehicle;
    // Collision response and physics motion go off before the parenting, so the body neither
    // pushes against the vehicle nor drifts away from the seat.
    if (engine::CapsuleCollider* c = capsule.get()) c->isTrigger = true;
    if (engine::Rigidbody* body = rb.get()) body->isKinematic = true;
    engine::Transform* seat = nullptr;
    if (vehicle->vehicleType == VehicleType::FourWheeler) {
        CarComponents* car = vehicle->fourWheeler.carComponents.get();
        seat = car ? car->sitPoint.get() : nullptr;
        if (seat) {
            // The offset is relative to sitPoint, so the parent must be set before the local
            // position. The default 0.92 m on x puts the passenger beside that point.
            transform()->SetParent(seat);
            transform()->SetLocalPosition(carOffset);
            if (engine::Animator* a = animator.get()) a->SetBool("DriveCar", true);
        }
    } else if (vehicle->vehicleType == VehicleType::TwoWheeler) {
        BikeComponents* bike = vehicle->twoWheeler.bikeComponents.get();
        seat = bike ? bike->sitPoint.get() : nullptr;
        if (seat) {
            transform()->SetParent(seat);
            // The default offset lies 0.48 m behind the bike's sitting point.
            transform()->SetLocalPosition(bikeOffset);
            if (engine::Animator* a = animator.get()) a->SetBool("DriveBike", true);
        }
    } else {
        walkTowardsTarget = false;
        return;
    }
    transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    // Cleared before the event, so listeners already see a seated passenger and a second trigger
    // is turned away.
    walkTowardsTarget = false;
    engine::Report::Note("passenger seated", {{"passenger", gameObject()->name}, {"vehicle", vehicle->gameObject()->name}});
    onGetInVehicleEvent.Invoke();
}

void PassengerController_CarBikePickAble::OnTriggerEnter(engine::Collider* other) { TrySeat(other); }

void PassengerController_CarBikePickAble::OnTriggerStay(engine::Collider* other) {
    // Covers a passenger already standing in the handle's trigger when the player takes the wheel:
    // the enter callback came earlier, when the vehicle was not yet the player's.
    if (walkTowardsTarget && PlayerDrives()) TrySeat(other);
}

// Undoes what TrySeat switched: the seat poses end, the capsule is solid and the body moves by
// physics again. The event comes last, so listeners find the passenger ready to walk.
void PassengerController_CarBikePickAble::EjectPassenger() {
    currentWayPointIndex = 0;
    walkTowardsTarget = true;
    if (engine::Animator* a = animator.get()) {
        a->SetBool("DriveBike", false);
        a->SetBool("DriveCar", false);
    }
    if (engine::CapsuleCollider* c = capsule.get()) c->isTrigger = false;
    if (engine::Rigidbody* body = rb.get()) body->isKinematic = false;
    engine::Report::Note("passenger out", {{"passenger", gameObject()->name}});
    onGetOutVehicleEvent.Invoke();
}

void PassengerController_CarBikePickAble::AssignNewWayPointSystem(engine::GameObject* group) {
    // A null object, or one without a group, clears the path; Update then idles unless the player
    // is being followed.
    wayPointGroup = group ? group->GetComponent<WayPointGroup>() : nullptr;
    currentWayPointIndex = 0;
}

// The index must be the node's place in the current group, since the next way point is counted
// from it.
void PassengerController_CarBikePickAble::SetCurrentWayPointNode(engine::Transform* node, int index) {
    currentWayPoint = node;
    currentWayPointIndex = index;
}
