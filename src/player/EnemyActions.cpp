/*
 * Supplies an enemy's body: movement, probes for ground, walls and drops, attacks, and the
 * routines that play out its reactions. Movement methods store a velocity that OnFixedUpdate
 * passes to the rigid body, and enemyState decides which requests count. IsGrounded keeps the
 * colliders it found, so the wall and drop probes can sometimes answer without another physics
 * query. An accepted blow first cancels running routines, then takes health, and starts a reaction
 * if health remains. Most reactions return to IDLE through a delayed Ready, so cancelling one
 * obliges the caller to start another way back.
 */
#include "player/EnemyActions.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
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
#include "player/CharacterIK.hpp"
#include "player/EnemyManager.hpp"
#include "player/HealthSystem.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerMovement.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitAnimator.hpp"
#include "player/UnitState.hpp"
#include "weapons/WeaponEffects.hpp"

#include <algorithm>
#include <optional>

SKY_DEFINE_COMPONENT(EnemyActions) {
    using E = EnemyActions;
    r.Field("target", &E::target);
    r.Field("currentCombatComboListIndex", &E::currentCombatComboListIndex);
    r.Field("PunchCombos", &E::PunchCombos);
    r.Field("WeaponCombos", &E::WeaponCombos);
    r.Field("combatWeaponAttackFlag", &E::combatWeaponAttackFlag);
    r.Field("currentShooterWeapon", &E::currentShooterWeapon);
    r.Field("PickRandomAttack", &E::PickRandomAttack);
    r.Field("hitZRange", &E::hitZRange);
    r.Field("defendChance", &E::defendChance);
    r.Field("hitRecoveryTime", &E::hitRecoveryTime);
    r.Field("standUpTime", &E::standUpTime);
    r.Field("canDefendDuringAttack", &E::canDefendDuringAttack);
    r.Field("AttackPlayerAirborne", &E::AttackPlayerAirborne);
    r.Field("canHitEnemies", &E::canHitEnemies);
    r.Field("canHitDestroyableObjects", &E::canHitDestroyableObjects);
    r.Field("pickARandomName", &E::pickARandomName);
    r.Field("enemyNamesList", &E::enemyNamesList);
    r.Field("enemyName", &E::enemyName);
    r.Field("attackRangeDistance", &E::attackRangeDistance);
    r.Field("closeRangeDistance", &E::closeRangeDistance);
    r.Field("midRangeDistance", &E::midRangeDistance);
    r.Field("farRangeDistance", &E::farRangeDistance);
    r.Field("RangeMarging", &E::RangeMarging);
    r.Field("walkSpeed", &E::walkSpeed);
    r.Field("petrollingSpeed", &E::petrollingSpeed);
    r.Field("walkBackwardSpeed", &E::walkBackwardSpeed);
    r.Field("sightDistance", &E::sightDistance);
    r.Field("defaultSightDistance", &E::defaultSightDistance);
    r.Field("comboAttackInterval", &E::comboAttackInterval);
    r.Field("rotationSpeed", &E::rotationSpeed);
    r.Field("lookaheadDistance", &E::lookaheadDistance);
    r.Field("ignoreCliffs", &E::ignoreCliffs);
    r.Field("KnockdownTimeout", &E::KnockdownTimeout);
    r.Field("KnockdownUpForce", &E::KnockdownUpForce);
    r.Field("KnockbackForce", &E::KnockbackForce);
    r.Field("HitLayerMask", &E::HitLayerMask);
    r.Field("CollisionLayer", &E::CollisionLayer);
    r.Field("randomizeValues", &E::randomizeValues);
    r.Field("NoMovementStates", &E::NoMovementStates);
    r.Field("StopEntireMove", &E::StopEntireMove);
    r.Field("HitableStates", &E::HitableStates);
    r.Field("NoTacticsStates", &E::NoTacticsStates);
    r.Field("defendableStates", &E::defendableStates);
    r.Field("enemyState", &E::enemyState);
    r.Field("range", &E::range);
    r.Field("enemyTactic", &E::enemyTactic);
    r.Field("targetSpotted", &E::targetSpotted);
    r.Field("isDead", &E::isDead);
    r.Field("lastAttack", &E::lastAttack);
    r.Field("lastAttackTime", &E::lastAttackTime);
    // CheckForHit, Ready and StealthDeathCallBack come through the hub's clip events; registered
    // by name here they would be called twice by the same event.
}

namespace {

// The result is not normalised again, so a tilted forward vector becomes shorter than one and
// gives a slower step.
engine::Vector3 Flat(engine::Vector3 v) {
    v.y = 0;
    return v;
}

// Normalising a vector of no length would divide by zero. The zero returned instead is ignored by
// TurnToTargetDirection.
engine::Vector3 DirectionOrZero(const engine::Vector3& d) {
    return glm::length(d) < 0.00001f ? engine::Vec3::zero : glm::normalize(d);
}

// KNOCKDOWN is left out because the enemy is still in the air during it.
bool Lying(UNITSTATE s) { return s == UNITSTATE::KNOCKDOWNGROUNDED || s == UNITSTATE::GROUNDHIT; }

}  // namespace

bool EnemyActions::In(const std::vector<UNITSTATE>& list, UNITSTATE s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// One event serves every enemy. Keeping it inside the function means it is built on first use,
// whatever order the static objects start in.
engine::Event<engine::GameObject*>& EnemyActions::OnUnitDestroy() {
    static engine::Event<engine::GameObject*> event;
    return event;
}

// ---------------------------------------------------------------- parts

void EnemyActions::LookUpParts() {
    if (partsLooked_) return;
    // Set before the search, so the lookup happens once even when parts are missing. A component
    // added afterwards is not picked up.
    partsLooked_ = true;
    registry_ = GetComponent<AICharacterScriptsContainer>();
    AICharacterScriptsContainer* r = registry_.get();
    animator_ = r && r->unitAnimator ? r->unitAnimator.get() : GetComponent<UnitAnimator>();
    if (!animator_) animator_ = GetComponentInChildren<UnitAnimator>(true);
    rb_ = r && r->_rigidBody ? r->_rigidBody.get() : GetComponent<engine::Rigidbody>();
    capsule_ = r && r->capsuleCollider ? r->capsuleCollider.get() : GetComponent<engine::CapsuleCollider>();
    health_ = r && r->healthSystem ? r->healthSystem.get() : GetComponent<HealthSystem>();
    brain_ = r && r->aIAdvanceController ? r->characterBrain() : GetComponent<ICharacterBrain>();
    // This is the same brain seen as a component. brain() tests it before handing out the
    // interface pointer, so a brain that is not a component counts as none.
    brainPart_ = dynamic_cast<engine::Component*>(brain_);
}

UnitAnimator* EnemyActions::animator() {
    LookUpParts();
    return animator_.get();
}
engine::Rigidbody* EnemyActions::rb() {
    LookUpParts();
    return rb_.get();
}
engine::CapsuleCollider* EnemyActions::capsule() {
    LookUpParts();
    return capsule_.get();
}
HealthSystem* EnemyActions::health() {
    LookUpParts();
    return health_.get();
}
ICharacterBrain* EnemyActions::brain() {
    LookUpParts();
    return brainPart_ ? brain_ : nullptr;
}

// A listener may supply the distance by filling the optional. Otherwise it is measured on the
// ground plane, and a missing player gives 0, the same as standing on the player's spot.
float EnemyActions::distanceFromPlayer() const {
    std::optional<float> metered;
    GameSignals::DistanceFromPlayerAsked().Invoke(gameObject(), metered);
    if (metered) return *metered;
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player) return 0.f;
    return engine::Magnitude(Flat(player->transform()->position() - transform()->position()));
}

// One index serves both combo lists, whose lengths may differ, so each lookup checks its own list.
// The pointer leads into the vector and must not be kept across a change to it.
Combo* EnemyActions::currentCombo() {
    const int i = currentCombatComboListIndex;
    return i >= 0 && i < static_cast<int>(PunchCombos.size()) ? &PunchCombos[i] : nullptr;
}

Combo* EnemyActions::currentWeaponCombo() {
    const int i = currentCombatComboListIndex;
    return i >= 0 && i < static_cast<int>(WeaponCombos.size()) ? &WeaponCombos[i] : nullptr;
}

bool EnemyActions::IsDownOrDead() const {
    return isDead || enemyState == UNITSTATE::KNOCKDOWN || enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
}

bool EnemyActions::Fights() const { return !isDead && !In(NoTacticsStates, enemyState); }

void EnemyActions::Note(const std::string& what, const engine::Json& extra) {
    PlayerReport::NoteAbout(what, gameObject(), extra);
}

void EnemyActions::SetTrigger(std::string_view name) {
    if (UnitAnimator* a = animator()) a->SetAnimatorTrigger(name);
}

void EnemyActions::SetFloat(std::string_view name, float value) {
    if (UnitAnimator* a = animator()) a->SetAnimatorFloat(name, value);
}

// ---------------------------------------------------------------- movement

void EnemyActions::OnFixedUpdate() {
    engine::Rigidbody* body = rb();
    // A request made while the body is kinematic stays pending and is applied once the body is
    // dynamic again.
    if (!updateVelocity || !body || body->isKinematic) return;
    body->SetVelocity(fixedVelocity);
    // One request is written once; without a new one, the physics engine alone moves the body in
    // later steps.
    updateVelocity = false;
}

void EnemyActions::SetVelocity(const engine::Vector3& velocity) {
    fixedVelocity = velocity;
    updateVelocity = true;
}

// A police character keeps its sight distance unless the change is forced.
void EnemyActions::SetSightDistance(float value, bool forceOverride) {
    ICharacterBrain* b = brain();
    if (forceOverride || !b || b->DefaultAIIdentity() != AIIdentity::Police) sightDistance = value;
}

void EnemyActions::Move(const engine::Vector3& direction, float speed) {
    // The two lists differ: a state in StopEntireMove leaves the pending velocity alone, while one
    // in NoMovementStates replaces it with zero, vertical part included.
    if (In(StopEntireMove, enemyState)) return;
    if (In(NoMovementStates, enemyState)) {
        fixedVelocity = engine::Vec3::zero;
    } else {
        const float vy = rb() ? rb()->velocity().y : 0.f;
        // Writing a velocity would cancel a fall, so the vertical speed is carried over with one
        // step of gravity. At -2, with gravity -9.81 and a step of 0.02, it becomes about -2.2.
        fixedVelocity = {direction.x * speed, vy + engine::Physics::gravity().y * engine::Time::fixedDeltaTime(),
                         direction.z * speed};
    }
    updateVelocity = true;
}

// The walking parameters, set every frame.
constexpr int kHorizontal = engine::Animator::StringToHash("Horizontal");
// As constexpr values the names are hashed at compile time, not on each call.
constexpr int kVertical = engine::Animator::StringToHash("Vertical");
constexpr int kMovementSpeed = engine::Animator::StringToHash("MovementSpeed");

// The stop goes through Move and obeys its state lists, so the body may keep its velocity while
// the animator already shows no speed.
void EnemyActions::StandStill() {
    Move(engine::Vec3::zero, 0.f);
    if (UnitAnimator* a = animator()) a->SetAnimatorFloat(kMovementSpeed, 0.f);
}

void EnemyActions::MoveForward(float overridedWalkSpeed) {
    // Both probes read moveDirection, so it has to be set before they run.
    moveDirection = Flat(transform()->forward());
    if (WallSpotted() || PitfallSpotted()) {
        StandStill();
        if (!isWanderingBeforeNextAttack) StartCoroutine(WanderingBeforeNextAttack());
        return;
    }
    // A negative argument stands for no override.
    Move(moveDirection, overridedWalkSpeed < 0.f ? walkSpeed : overridedWalkSpeed);
    SetAnimatorValues();
}

void EnemyActions::MoveBack() {
    moveDirection = -Flat(transform()->forward());
    if (WallSpotted() || PitfallSpotted()) {
        StandStill();
        // The wandering routine itself calls MoveBack. Without this check a blocked step back
        // would start a second routine inside the first.
        if (!isWanderingBeforeNextAttack) StartCoroutine(WanderingBeforeNextAttack());
        return;
    }
    Move(moveDirection, walkBackwardSpeed);
    SetAnimatorValues();
}

void EnemyActions::MoveRight() {
    const engine::Vector3 right = rb() ? rb()->rotation() * engine::Vec3::right : transform()->right();
    moveDirection = Flat(right);
    // A blocked side step is simply skipped; the wandering routine that asked for it still ends by
    // its timer.
    if (WallSpotted() || PitfallSpotted()) return;
    Move(moveDirection, walkSpeed / 3.f);
    SetAnimatorValues();
}

void EnemyActions::MoveLeft() {
    const engine::Vector3 right = rb() ? rb()->rotation() * engine::Vec3::right : transform()->right();
    moveDirection = -Flat(right);
    if (WallSpotted() || PitfallSpotted()) return;
    Move(moveDirection, walkSpeed / 3.f);
    SetAnimatorValues();
}

void EnemyActions::SetAnimatorValues() {
    UnitAnimator* a = animator();
    if (!a) return;
    // The velocity waiting for the next step is the one this frame asked for.
    const engine::Vector3 v = updateVelocity ? fixedVelocity : (rb() ? rb()->velocity() : engine::Vec3::zero);
    // The inverse rotation turns world velocity into the character's own axes: facing and moving
    // level along world X gives Vertical 1 and Horizontal 0.
    const engine::Vector3 local = glm::inverse(transform()->rotation()) * engine::SafeNormalize(v);
    a->SetAnimatorFloat(kHorizontal, local.x);
    a->SetAnimatorFloat(kVertical, local.z);
    // The parameter carries the squared speed, so 3 units per second arrives as 9 and animator
    // thresholds have to be squared too.
    a->SetAnimatorFloat(kMovementSpeed, engine::SqrMagnitude(v));
}

void EnemyActions::TurnToTargetDirection(const engine::Vector3& direction, bool doForcefully) {
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(engine::SqrMagnitude(direction) > 0.f)) return;
    // Nothing anywhere has moved since the same forced turn: it would write the same rotation.
    if (doForcefully && forcedTurnLive_ && forcedTurnEpoch_ == engine::Transform::GlobalPoseEpoch() &&
        forcedTurnDirection_ == direction)
        return;
    engine::Transform* t = transform();
    const engine::Quaternion current = t->rotation();
    const engine::Quaternion look = engine::LookRotation(direction, engine::Vec3::up);
    // A forced turn takes this rotation at once. Otherwise a call covers part of the angle:
    // rotationSpeed 5 with a step of 0.02 gives 5 * 3 * 0.02, or 0.3 of the way.
    engine::Quaternion next = look;
    if (!doForcefully)
        next = glm::slerp(current, look,
                          engine::Mathf::Clamp01(rotationSpeed * 3.f * engine::Time::fixedDeltaTime()));
    // The kept ground hits survive this enemy's own turn (GroundHitsHold checks its colliders).
    const bool onlyOwnMoves = groundProbeLive_ && engine::Transform::GlobalPoseEpoch() == groundEpoch_;
    t->SetRotation(PlayerAdvanceController::YawOnly(next, current));
    // The epoch moves forward if the hits were still current just before the turn. After a move by
    // anything else it stays behind, and the hits are no longer used.
    if (onlyOwnMoves && engine::Transform::GlobalPoseEpoch() != groundEpoch_) {
        groundEpoch_ = engine::Transform::GlobalPoseEpoch();
        turnedSinceGroundProbe_ = true;
    }
    // Recorded after the rotation is written, because that write can change the epoch. A gradual
    // turn clears the flag, since repeating it would turn further.
    forcedTurnLive_ = doForcefully;
    forcedTurnDirection_ = direction;
    forcedTurnEpoch_ = engine::Transform::GlobalPoseEpoch();
}

// A null target is ignored, and a target at this very position gives a zero direction, which
// leaves the rotation as it is.
void EnemyActions::TurnToTargetDirection(const engine::Transform* t, bool doForcefully) {
    if (!t) return;
    TurnToTargetDirection(DirectionOrZero(t->position() - transform()->position()), doForcefully);
}

void EnemyActions::WalkTo(float proximityRange, float movementMargin) {
    if (isWanderingBeforeNextAttack) {
        if (engine::Time::time() - lastWanderActionTimeInAttack > 0.3f) isWanderingBeforeNextAttack = false;
        return;
    }
    if (target) TurnToTargetDirection(target->transform(), true);
    enemyState = UNITSTATE::WALK;
    // The margin makes a band in which the enemy stands. With range 5 and margin 1 it advances
    // from 5 upwards, backs off at 4 or less and stops in between; distance comes from the last
    // measurement.
    if (distance >= proximityRange && isGrounded)
        MoveForward(walkSpeed);
    else if (distance <= proximityRange - movementMargin && isGrounded)
        MoveBack();
    else
        StandStill();
}

void EnemyActions::WalkToWayPoint(engine::Transform* waypoint, float proximityRange) {
    TurnToTargetDirection(waypoint, true);
    enemyState = UNITSTATE::WALK;
    if (distance >= proximityRange && isGrounded) {
        MoveForward(petrollingSpeed);
        return;
    }
    // Being off the ground also ends up here, not just arrival. The pause and the IDLE state are
    // what WalkOnWayPoint reads to wait and then move on.
    waitOnWayPointBeforeMovingToNext = 2.f;
    enemyState = UNITSTATE::IDLE;
    StandStill();
}

bool EnemyActions::WallSpotted() {
    if (stopWallSpotting) return false;
    engine::CapsuleCollider* c = capsule();
    // The probe sits lookaheadDistance ahead of the capsule centre, so an obstacle is noticed
    // before the body reaches it.
    Offset = engine::SafeNormalize(moveDirection) * lookaheadDistance;
    boxPosition = transform()->position() + (c ? c->center : engine::Vec3::zero) + Offset;
    if (c && GroundHitsHold() && WallClearByGroundHits()) {
        collidersHitting = 0;
        wallspotted = false;
        return false;
    }
    // The kept hits could not prove the way clear, so physics decides. Without a capsule a radius
    // of 0.35 is used.
    collidersHitting = engine::Physics::OverlapSphereNonAlloc(boxPosition, c ? c->radius : 0.35f, hitCollidersWalls,
                                                              CollisionLayer, engine::QueryTriggerInteraction::Ignore);
    wallspotted = collidersHitting > 0;
    return wallspotted;
}

bool EnemyActions::PitfallSpotted() {
    if (ignoreCliffs) return false;
    engine::CapsuleCollider* c = capsule();
    // The ray starts 0.3 above the transform's position and is 1 long, so it reaches 0.7 below it:
    // a step down of 0.5 is still floor, one of 0.8 is a pitfall.
    const float reach = (c ? c->radius : 0.35f) + lookaheadDistance;
    const engine::Vector3 from = transform()->position() + engine::Vec3::up * 0.3f +
                                 engine::Vec3::right * (reach * engine::SafeNormalize(moveDirection).x);
    // The assignment in the return also clears an earlier cliff result, which ApproachOrHoldOff
    // reads later.
    if (GroundHitsHold() && FloorUnderRayByGroundHits(from)) return cliffSpotted = false;
    cliffSpotted = !engine::Physics::Raycast(from, -engine::Vec3::up, 1.f, CollisionLayer,
                                             engine::QueryTriggerInteraction::Ignore);
    return cliffSpotted;
}

bool EnemyActions::IsGrounded() {
    engine::CapsuleCollider* c = capsule();
    if (!c) return isGrounded = false;
    const engine::Bounds b = c->bounds();
    // The lower sphere's centre lies 0.1 above the bottom of the bounds, so the probe reaches
    // below the feet by the radius less 0.1, or 0.2 for a radius of 0.3.
    const engine::Vector3 bottom = b.center - engine::Vec3::up * (b.extents.y - 0.1f);
    // The colliders themselves are kept for the wall and drop probes that follow.
    groundHitCount_ = engine::Physics::OverlapCapsuleNonAlloc(b.center, bottom, c->radius, groundHits_, CollisionLayer,
                                                             engine::QueryTriggerInteraction::Ignore);
    groundTop_ = b.center;
    groundBottom_ = bottom;
    groundRadius_ = c->radius;
    // Any later transform change makes the global epoch differ from this value, which tells the
    // probes that the hits may be out of date.
    groundEpoch_ = engine::Transform::GlobalPoseEpoch();
    turnedSinceGroundProbe_ = false;
    // The bounds are worked out on first need, as many frames never ask for them.
    groundHitBoundsKnown_ = false;
    isGrounded = groundHitCount_ > 0;
    return isGrounded;
}

namespace {

// Some enabled collider of this hierarchy is on a layer of the mask.
bool CollidersOnLayers(const engine::Transform* t, uint32_t mask, const engine::TypeInfo* colliderType) {
    const engine::GameObject* o = t->gameObject();
    // The layer is tested first to avoid walking components that cannot count. Children are
    // visited either way, since each has its own layer.
    if (mask & (1u << o->layer))
        for (const auto& comp : o->components()) {
            // Climbing the base types accepts every kind of collider, not just the exact base
            // class.
            const engine::TypeInfo* type = &comp->GetType();
            while (type && type != colliderType) type = type->base;
            if (type && comp->isActiveAndEnabled()) return true;
        }
    for (int i = 0, n = t->childCount(); i < n; ++i)
        if (CollidersOnLayers(t->GetChild(i), mask, colliderType)) return true;
    return false;
}

// The nearest point is clamped to the ends. For a segment from height 2 down to 0, a point at
// height 3 is 1 away; a segment of no length is treated as a point.
float DistanceToSegment(const engine::Vector3& p, const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.f ? engine::Mathf::Clamp01(glm::dot(p - a, ab) / len2) : 0.f;
    return glm::length(p - (a + ab * t));
}

// Shapes the physics world may round out (collision margins) stay this far apart to count.
constexpr float kProbeSlack = 0.05f;

}  // namespace

bool EnemyActions::GroundHitsHold() {
    // A full buffer may have left colliders out, so it cannot prove that something is absent.
    if (!groundProbeLive_ || groundHitCount_ >= static_cast<int>(groundHits_.size())) return false;
    if (engine::Transform::GlobalPoseEpoch() != groundEpoch_) return false;
    // Own turns are the only moves since the probe: they matter only if this enemy's own
    // colliders count as ground.
    if (!turnedSinceGroundProbe_) return true;
    return !OwnCollidersOnGround();
}

bool EnemyActions::OwnCollidersOnGround() {
    // While those counts stay, the walk would find the same.
    const OwnCollidersKey key{engine::GameObject::StructureChanges(), engine::LayerNumber::Changes(), CollisionLayer};
    // A negative value means not yet worked out. A change in object structure, layers or mask also
    // forces a new walk through the hierarchy.
    if (ownCollidersOnGround_ < 0 || !(key == ownCollidersKey_)) {
        ownCollidersOnGround_ = CollidersOnLayers(transform(), CollisionLayer, &engine::Collider::StaticType());
        ownCollidersKey_ = key;
    }
    return ownCollidersOnGround_ != 0;
}

engine::Bounds EnemyActions::BoundsOf(const engine::Collider* c) {
    // A box's bounds come from its enabled state, size, centre and world pose alone.
    const engine::ColliderShape shape = c->Shape();
    if (shape.kind != engine::ColliderShape::Kind::Box) return c->bounds();
    const uint64_t structure = engine::GameObject::StructureChanges();
    const uint64_t pose = c->transform()->WorldPoseVersion();
    // A single box is remembered. Standing on one box floor reuses its bounds, while two boxes
    // asked in turn replace each other.
    KeptBox& k = keptBox_;
    if (k.collider != c || k.structure != structure || k.pose != pose || k.size != shape.size || k.center != c->center)
        k = {c, structure, pose, shape.size, c->center, c->bounds()};
    return k.bounds;
}

// Entries from groundHitCount_ onwards may be left from an earlier probe and must not be read.
const std::array<engine::Bounds, 8>& EnemyActions::GroundHitBounds() {
    if (!groundHitBoundsKnown_)
        for (int i = 0; i < groundHitCount_; ++i) groundHitBounds_[i] = BoundsOf(groundHits_[i]);
    groundHitBoundsKnown_ = true;
    return groundHitBounds_;
}

bool EnemyActions::WallClearByGroundHits() {
    const engine::CapsuleCollider* c = capsule_.get();
    // A wider sphere could stick out of the ground capsule and touch something the ground probe
    // did not report. False here means unproven, and WallSpotted then asks physics.
    if (!c || c->radius > groundRadius_) return false;
    // The sphere inside the ground capsule: whatever touches it is among the kept colliders.
    if (DistanceToSegment(boxPosition, groundTop_, groundBottom_) > 1e-4f) return false;
    // The slack makes a near miss count as contact: a radius of 0.3 is tested as 0.35, and
    // doubtful cases go to the physics query.
    const engine::Vector3 reach(c->radius + kProbeSlack);
    const engine::Bounds around(boxPosition, reach * 2.f);
    const auto& boxes = GroundHitBounds();
    // Bounds enclose the whole shape, so bounds that stay apart prove the shapes do too.
    // Overlapping bounds prove nothing.
    for (int i = 0; i < groundHitCount_; ++i)
        if (boxes[i].Intersects(around)) return false;
    return true;
}

bool EnemyActions::FloorUnderRayByGroundHits(const engine::Vector3& from) {
    // A world-aligned box whose top the one-metre ray certainly crosses: the ray hits.
    for (int i = 0; i < groundHitCount_; ++i) {
        const engine::Collider* hit = groundHits_[i];
        if (hit->Shape().kind != engine::ColliderShape::Kind::Box) continue;
        const engine::Matrix4 m = hit->transform()->localToWorldMatrix();
        bool aligned = true;
        // For a rotated box the bounds are larger than the box and could show floor where there is
        // none. Entries off the diagonal reveal such a rotation.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                if (row != col && std::abs(m[col][row]) > 1e-6f) aligned = false;
        if (!aligned) continue;
        const engine::Bounds& b = GroundHitBounds()[i];
        const engine::Vector3 lo = b.min(), hi = b.max();
        // With the ray starting at 0.3, a floor top at 0 passes, because 0.3 is above 0.05 and
        // -0.7 is below -0.05. A top at -0.68 is too near the ray's end and is left to physics.
        if (from.x > lo.x + kProbeSlack && from.x < hi.x - kProbeSlack && from.z > lo.z + kProbeSlack &&
            from.z < hi.z - kProbeSlack && from.y > hi.y + kProbeSlack && from.y - 1.f < hi.y - kProbeSlack)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- attacks

namespace {
// A target without PlayerMovement on its own object counts as standing.
bool TargetAirborne(const engine::GameObject* target) {
    const PlayerMovement* m = target ? target->GetComponent<PlayerMovement>() : nullptr;
    return m && m->jumpInProgress;
}
}  // namespace

void EnemyActions::ATTACK() {
    if (UnitAnimator* a = animator()) {
        a->SetAnimatorInt("CurrentComboIndex", currentCombatComboListIndex);
        a->SetAnimatorFloat("CurrentComboIndexFloat", static_cast<float>(currentCombatComboListIndex));
    }
    // Refusing before the state changes leaves the enemy free to try again on a later frame.
    if (!AttackPlayerAirborne && TargetAirborne(target.get())) return;
    Combo* combo = combatWeaponAttackFlag ? currentWeaponCombo() : currentCombo();
    // A missing or empty combo is refused, not indexed.
    if (!combo || combo->hitsList.empty()) {
        // The flag limits the log to one line until Init clears it; without it the refusal could
        // be logged every frame.
        if (!comboRefused_)
            engine::Log::Error(this, "no attack to play: combo " + std::to_string(currentCombatComboListIndex) +
                                         (combo ? " has no hits" : " does not exist"));
        comboRefused_ = true;
        Ready();
        return;
    }
    enemyState = UNITSTATE::ATTACK;
    StandStill();
    if (target) TurnToTargetDirection(target->transform(), true);
    const int count = static_cast<int>(combo->hitsList.size());
    if (PickRandomAttack) combo->currentHitIndex = engine::Random::Range(0, count);
    if (combo->currentHitIndex < 0 || combo->currentHitIndex >= count) combo->currentHitIndex = 0;
    // Kept apart because the combo's index moves on before the report is written.
    const int played = combo->currentHitIndex;
    const DamageObject& hit = combo->hitsList[played];
    SetFloat("PunchIndex", hit.animTriggerIndex());
    SetTrigger(hit.animTrigger());
    canHitNow = false;
    // The hit is copied so that CheckForHit, called later by the clip event, still has the size
    // and damage of this attack after the index has advanced.
    lastAttack = hit;
    lastAttack.inflictor = gameObject();
    lastAttackTime = engine::Time::time();
    // Three hits run 0, 1, 2 and back to 0, where AICombat asks for the full interval again.
    if (!PickRandomAttack) combo->currentHitIndex = (combo->currentHitIndex + 1) % count;
    Note("enemy attacked", {{"combo", currentCombatComboListIndex}, {"hit", played}, {"attack", hit.animTrigger()},
                            {"duration", hit.duration()}});
    ReadyAfter(hit.duration());
}

void EnemyActions::Shoot() {
    if (!AttackPlayerAirborne && TargetAirborne(target.get())) return;
    enemyState = UNITSTATE::ATTACK;
    if (target) TurnToTargetDirection(target->transform(), true);
    SetTrigger(currentShooterWeapon.animTrigger());
    canHitNow = false;
    // registry_ is read directly below, so the parts must have been looked up first.
    LookUpParts();
    if (registry_ && registry_->aIShootingController) GameSignals::EnemyShotFired().Invoke(registry_.get());
    lastAttackTime = engine::Time::time();
    lastAttack = currentShooterWeapon;
    lastAttack.inflictor = gameObject();
    Note("enemy shot");
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine. Captures would belong to the temporary lambda, gone before the wait ends.
    StartCoroutine([](EnemyActions* self, float delay) -> engine::Routine {
        co_await engine::WaitForSeconds(delay);
        self->ReadyToShoot();
    }(this, currentShooterWeapon.duration()));
}

void EnemyActions::CheckForHit() {
    engine::Transform* t = transform();
    // At the origin facing world Z, a height of 1 and a distance of 0.8 put the centre at (0, 1,
    // 0.8).
    const engine::Vector3 centre =
        t->position() + engine::Vec3::up * lastAttack.collHeight() + t->forward() * lastAttack.collDistance();
    // The query takes half sizes: CollSize 1 and hitZRange 2 give 0.5, 0.5 and 1.
    const engine::Vector3 half(lastAttack.CollSize() / 2.f, lastAttack.CollSize() / 2.f, hitZRange / 2.f);
    lastAttack.inflictor = gameObject();
    // At most sixteen colliders fit; further ones in the box are not struck.
    std::array<engine::Collider*, 16> found{};
    const int n = engine::Physics::OverlapBoxNonAlloc(centre, half, found, engine::Quaternion(1, 0, 0, 0), HitLayerMask,
                                                      engine::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
        engine::GameObject* other = found[i]->gameObject();
        if (other == gameObject()) continue;
        if (auto* victim = other->GetComponent<IDamagable<DamageObject>>()) victim->Hit(lastAttack, false);
    }
}

void EnemyActions::Ready() {
    ICharacterBrain* b = brain();
    // A patrolling character leaves standing still to its pedestrian movement.
    if (b && b->CurrentAIBehavior() == AIBehavior::Petrolling) {
        // registry_ can be read here because brain() has already looked up the parts.
        if (registry_ && registry_->aICharacterMovementController)
            GameSignals::EnemyPatrolResumed().Invoke(registry_.get());
        return;
    }
    const UNITSTATE was = enemyState;
    // IDLE must come before StandStill, as Move would judge the request by the old state. That
    // state is kept above for the report.
    enemyState = UNITSTATE::IDLE;
    if (UnitAnimator* a = animator()) {
        a->SetAnimatorTrigger("Idle");
        a->SetAnimatorFloat("MovementSpeed", 0.f);
        a->SetAnimatorFloat("Vertical", 0.f);
        a->SetAnimatorFloat("Horizontal", 0.f);
    }
    StandStill();
    if (was == UNITSTATE::HIT || was == UNITSTATE::STANDUP || was == UNITSTATE::GROUNDHIT || was == UNITSTATE::DEFEND)
        Note("enemy recovered", {{"from", engine::EnumToString(was)}});
}

void EnemyActions::ReadyToShoot() { enemyState = UNITSTATE::IDLE; }

void EnemyActions::Defend() {
    enemyState = UNITSTATE::DEFEND;
    if (UnitAnimator* a = animator()) a->ShowDefendEffect();
    SetTrigger("Defend");
    GlobalAudioPlayer::PlaySFX("DefendHit");
}

// CancelEverything stops this wait too, so a blow during recovery replaces the pending return to
// IDLE and has to arrange its own.
engine::Routine EnemyActions::ReadyAfterRoutine(float delay) {
    co_await engine::WaitForSeconds(delay);
    Ready();
}

// Not a delayed call by name: "Ready" by name would also reach the animation hub beside us,
// which passes it on a second time.
void EnemyActions::ReadyAfter(float delay) { StartCoroutine(ReadyAfterRoutine(delay)); }

// Three seconds of backing off come before the strafe, so the whole routine lasts about 5 seconds
// here and 7 in the shooting form.
engine::Routine EnemyActions::WanderingBeforeNextAttack() { return Wandering(2.f); }
engine::Routine EnemyActions::WanderingBeforeNextShoot() { return Wandering(4.f); }

engine::Routine EnemyActions::Wandering(float strafeLimit) {
    isWanderingBeforeNextAttack = true;
    lastWanderActionTimeInAttack = engine::Time::time();
    Note("enemy backed off", {{"for", 3.0}});
    while (timeSinceMovingBack < 3.f) {
        // Renewing the stamp on each pass shows that the routine is alive; DecisionStep and WalkTo
        // drop the flag after 0.3 seconds without it.
        lastWanderActionTimeInAttack = engine::Time::time();
        if (target) TurnToTargetDirection(target->transform(), true);
        enemyState = UNITSTATE::WALK;
        if (isGrounded) MoveBack();
        timeSinceMovingBack += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    // Five of the ten possible values are even, so both sides are equally likely. The side is
    // drawn once and kept for the whole strafe.
    const bool right = engine::Random::Range(0, 10) % 2 == 0;
    Note("enemy strafed", {{"side", right ? "right" : "left"}, {"for", strafeLimit}});
    while (timeSinceMovingHorizontal < strafeLimit) {
        lastWanderActionTimeInAttack = engine::Time::time();
        if (target) TurnToTargetDirection(target->transform(), true);
        enemyState = UNITSTATE::WALK;
        if (isGrounded) {
            if (right)
                MoveRight();
            else
                MoveLeft();
        }
        timeSinceMovingHorizontal += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    // The timers are members and outlive the routine. Left at their limits they would make the
    // next run skip both loops.
    timeSinceMovingBack = 0;
    timeSinceMovingHorizontal = 0;
    isWanderingBeforeNextAttack = false;
    Note("enemy wandered");
}

void EnemyActions::DestroyUnit() { OnUnitDestroy().Invoke(gameObject()); }

// ---------------------------------------------------------------- set-up

void EnemyActions::KeepBaseValues() {
    // A second capture would take already shifted or randomised values as the base.
    if (baseKept_) return;
    baseKept_ = true;
    // The values are matched by position, so their order must follow the members of base_.
    base_ = {attackRangeDistance, closeRangeDistance, midRangeDistance, farRangeDistance, walkSpeed,
             walkBackwardSpeed,   KnockdownTimeout,   KnockdownUpForce,  KnockbackForce,   HitLayerMask};
}

void EnemyActions::OnStart() {
    KeepBaseValues();
    if (pickARandomName) {
        std::vector<std::string> names;
        std::string line;
        // The added newline flushes the last name. A carriage return with a newline yields an
        // empty entry between two names, which the draw below has to pass over.
        for (char ch : enemyNamesList + "\n") {
            if (ch == '\n' || ch == '\r') {
                names.push_back(line);
                line.clear();
            } else {
                line += ch;
            }
        }
        enemyName.clear();
        if (enemyNamesList.empty()) {
            engine::Log::Info(this, "no list of names was found, please create 'EnemyNames.txt' that contains a list of "
                                    "enemy names and put it in the 'Resources' folder.");
        } else {
            // Empty entries are drawn again. The limit of 100 ends the loop when the list holds
            // nothing but blank lines, and the name then stays empty.
            for (int i = 0; i < 100 && enemyName.empty(); ++i)
                enemyName = names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
        }
    }
    EnemyManager::getActiveEnemies();
    // The membership test keeps repeated set-ups from adding ATTACK again.
    if (canDefendDuringAttack && !In(defendableStates, UNITSTATE::ATTACK)) defendableStates.push_back(UNITSTATE::ATTACK);
    // Starting from the kept mask means a layer added in an earlier set-up goes away once its flag
    // is off.
    HitLayerMask = base_.HitLayerMask;
    if (canHitEnemies) HitLayerMask |= engine::Layers::GetMask({"Enemy"});
    if (canHitDestroyableObjects) HitLayerMask |= engine::Layers::GetMask({"DestroyableObject"});
    // Drawn from the designer's distances each set-up: a reused character is not pushed out further.
    ICharacterBrain* b = brain();
    const bool canShoot = b && b->CanShoot();
    const float r = canShoot ? engine::Random::Range(-0.5f, 3.f) : engine::Random::Range(0.f, 1.3f);
    // One draw shifts all the bands together, so their spacing holds. With bases 2, 3, 5 and a
    // draw of 1, a shooter gets 3, 4, 6 and a melee enemy 2, 4, 6.
    attackRangeDistance = base_.attackRangeDistance + (canShoot ? r : 0.f);
    closeRangeDistance = base_.closeRangeDistance + r;
    midRangeDistance = base_.midRangeDistance + r;
    farRangeDistance = base_.farRangeDistance + r;
}

void EnemyActions::SetRandomValues() {
    KeepBaseValues();
    // Each value is scaled from its base by its own draw: a walkSpeed of 2 ends between 1.6 and
    // 2.4, however often this runs.
    walkSpeed = base_.walkSpeed * engine::Random::Range(0.8f, 1.2f);
    walkBackwardSpeed = base_.walkBackwardSpeed * engine::Random::Range(0.8f, 1.2f);
    KnockdownTimeout = base_.KnockdownTimeout * engine::Random::Range(0.7f, 1.5f);
    KnockdownUpForce = base_.KnockdownUpForce * engine::Random::Range(0.8f, 1.2f);
    KnockbackForce = base_.KnockbackForce * engine::Random::Range(0.7f, 1.5f);
}

// ---------------------------------------------------------------- hit reactions

void EnemyActions::CancelEverything() {
    // Pending calls and coroutines both go, including a delayed Ready, so the caller must lead the
    // enemy to its next state.
    CancelInvoke();
    StopAllCoroutines();
    if (UnitAnimator* a = animator()) a->StopAllCoroutines();
    // An interrupted wandering routine leaves its flag behind; its timers start over next time.
    timeSinceMovingBack = 0;
    timeSinceMovingHorizontal = 0;
}

bool EnemyActions::Accepts(const DamageObject& d) const {
    // This state is decided first, so listing it in HitableStates would not let a standing attack
    // land on a grounded enemy.
    if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED) return d.isGroundAttack();
    if (In(HitableStates, enemyState)) return true;
    return enemyState == UNITSTATE::GROUNDHIT && d.isGroundAttack();
}

bool EnemyActions::TakeBlow(const DamageObject& d) {
    CancelEverything();
    StandStill();
    lastAttackTime = engine::Time::time();
    // The draw runs from 0 to 99, so defendChance works as a percentage: 30 succeeds for 0 to 29.
    // Zero does not defend at all, and 100 does so every time unless the blow overrides defence.
    if (!d.DefenceOverride() && In(defendableStates, enemyState) &&
        defendChance > static_cast<float>(engine::Random::Range(0, 100))) {
        Evade();
        return false;
    }
    const engine::Vector3 at = transform()->position();
    GlobalAudioPlayer::PlaySFXAtPosition(d.hitSFX(), at);
    // The effect appears at the height of the attacker's strike: an attacker at height 1 with
    // collHeight 1.2 gives 2.2. Without an attacker the victim's own height is the base.
    const float y = (d.inflictor ? d.inflictor->transform()->position().y : at.y) + d.collHeight();
    ShowHitEffectAtPosition({at.x, y, at.z});
    return true;
}

void EnemyActions::HitReaction(engine::GameObject* inflictor, float hitIndex, float recovery) {
    SetTrigger("Hit");
    SetFloat("HitIndex", hitIndex);
    enemyState = UNITSTATE::HIT;
    if (inflictor) TurnToTargetDirection(inflictor->transform(), true);
    // Being struck makes an enemy that was keeping its distance ask the manager for an aggressive
    // role.
    if (enemyTactic != ENEMYTACTIC::ENGAGE) EnemyManager::setAgressive(gameObject());
    ReadyAfter(recovery);
}

void EnemyActions::Hit(const DamageObject& d, bool isDamageByPlayer) {
    if (!Accepts(d)) return;
    if (!TakeBlow(d)) return;
    if (HealthSystem* h = GetComponent<HealthSystem>()) {
        h->SubstractHealth(d.damage(), isDamageByPlayer);
        // Death may already have been handled inside the health change, and a reaction started now
        // would overwrite its state.
        if (h->CurrentHp == 0) return;
    }
    // TakeBlow leaves the state unchanged on this path, so it still tells whether the enemy was on
    // the ground. The recovery starts afresh with each further ground blow.
    if (Lying(enemyState) && d.isGroundAttack()) {
        StopAllCoroutines();
        enemyState = UNITSTATE::GROUNDHIT;
        StartCoroutine(GroundHit(d.hitRecoveryTime()));
        return;
    }
    if (d.inflictor) TurnToTargetDirection(d.inflictor->transform(), true);
    // The sequence sets its own states and ends in a delayed Ready, so the normal reaction must
    // not be started beside it.
    if (d.knockDown() && isActiveAndEnabled()) {
        StartCoroutine(KnockDownSequence(d));
        return;
    }
    HitReaction(d.inflictor.get(), static_cast<float>(d.hitType()), d.hitRecoveryTime());
    if (UnitAnimator* a = animator()) a->AddForce(-KnockbackForce);
    Note("enemy hit", {{"damage", d.damage()}, {"recovery", d.hitRecoveryTime()}});
}

void EnemyActions::Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const std::string& hitSFX,
                       int hitTypeReaction, const engine::Vector3& /*pointOfHit*/, bool doKnockBack) {
    // A shot on an enemy in the middle of its own reaction (in the air of a knock-down, in a
    // finishing hold) leaves that reaction running: cancelling it would leave nothing to bring
    // the enemy back to IDLE.
    const bool lying = Lying(enemyState);
    const bool reacts = lying || In(HitableStates, enemyState);
    if (reacts) CancelEverything();
    if (reacts)
        if (engine::Rigidbody* body = rb()) body->SetVelocity(engine::Vec3::zero);
    GlobalAudioPlayer::PlaySFXAtPosition(hitSFX, transform()->position());
    if (HealthSystem* h = GetComponent<HealthSystem>()) {
        // The fraction is cut off, not rounded: 7.9 takes 7 points.
        h->SubstractHealth(static_cast<int32_t>(damage), isDamageByPlayer);
        if (h->CurrentHp == 0) return;
    }
    if (lying) {
        engine::Log::Error(this, "Gun  Hit While Knowdown Code Missing");
        enemyState = UNITSTATE::GROUNDHIT;
        StartCoroutine(GroundHit(0.8f));
        return;
    }
    // In any other state the shot has cost health, but it starts no reaction.
    if (!reacts) return;
    if (inflictor) TurnToTargetDirection(inflictor->transform(), true);
    if (doKnockBack && isActiveAndEnabled()) {
        engine::Log::Error(this, "Gun Hit to Knowdown Code Missing");
        return;
    }
    // A shot brings no recovery time of its own, so the enemy's general value is used.
    HitReaction(inflictor, static_cast<float>(hitTypeReaction), hitRecoveryTime);
    Note("enemy shot at", {{"damage", static_cast<int>(damage)}});
}

void EnemyActions::Evade() {
    enemyState = UNITSTATE::DEFEND;
    if (UnitAnimator* a = animator()) a->ShowDefendEffect();
    SetTrigger("Evade");
    // The upper bound is left out, so the index is 1 or 2.
    SetFloat("EvadeIndex", static_cast<float>(engine::Random::Range(1, 3)));
    GlobalAudioPlayer::PlaySFX("DefendHit");
    Note("enemy evaded");
}

void EnemyActions::ShowHitEffectAtPosition(const engine::Vector3& pos) {
    WeaponEffects* effects = WeaponEffects::Instance();
    if (effects && capsule()) effects->ImpactEffects(capsule(), pos, false, false, transform()->forward());
}

// The blow is taken by value because the routine outlives the caller's object; a reference could
// dangle after the first wait.
engine::Routine EnemyActions::KnockDownSequence(DamageObject d) {
    engine::Ref<engine::GameObject> inflictor = d.inflictor;
    enemyState = UNITSTATE::KNOCKDOWN;
    Note("enemy knocked down");
    co_await engine::WaitForFixedUpdate();
    const engine::Vector3 from = inflictor ? inflictor->transform()->position() : transform()->position();
    // The direction points at the attacker and the launch subtracts it. With the attacker level
    // along +X, an up force of 5 and a knock-back of 3 give (-3, 5, 0). Without an attacker it is
    // zero and the launch goes straight up.
    const engine::Vector3 dir = DirectionOrZero(from - transform()->position());
    TurnToTargetDirection(dir, true);
    SetTrigger("KnockDown_Up");
    // The launch is repeated until the capsule leaves the ground. The limit of ten steps frees an
    // enemy that something holds down.
    for (int counter = 0; IsGrounded() && counter < 10; ++counter) {
        // The launch is written straight: Move ignores requests while knocked down.
        SetVelocity(engine::Vec3::up * KnockdownUpForce - dir * d.knockBackForce());
        co_await engine::WaitForFixedUpdate();
    }
    while (rb() && rb()->velocity().y >= 0.f) co_await engine::WaitForFixedUpdate();
    // The loop above has seen the vertical speed turn negative, so the fall begins here. Without a
    // rigid body it ends at once.
    SetTrigger("KnockDown_Down");
    while (!IsGrounded()) co_await engine::WaitForFixedUpdate();
    SetTrigger("KnockDown_End");
    GlobalAudioPlayer::PlaySFXAtPosition("Drop", transform()->position());
    SetFloat("MovementSpeed", 0.f);
    if (UnitAnimator* a = animator()) a->ShowDustEffectLand();
    // From here on Accepts lets ground attacks through and refuses other blows.
    enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
    StandStill();
    Note("enemy landed");
    float t = 0;
    // Read once, so the slide fades from the landing speed itself and not from a value already
    // reduced.
    const engine::Vector3 landing = rb() ? rb()->velocity() : engine::Vec3::zero;
    while (t < 1.f) {
        const float vy = rb() ? rb()->velocity().y : 0.f;
        const engine::Vector3 a{landing.x, vy + engine::Physics::gravity().y * engine::Time::fixedDeltaTime(), landing.z};
        const engine::Vector3 b{0, vy, 0};
        // The sideways speed fades linearly while the vertical part keeps following gravity less
        // and less. A landing speed of 4 is down to 2 at t 0.5, and as t grows by 2 per second the
        // slide lasts about half a second.
        SetVelocity(a + (b - a) * engine::Mathf::Clamp01(t));
        t += engine::Time::deltaTime() * 2.f;
        co_await engine::WaitForFixedUpdate();
    }
    StandStill();
    co_await engine::WaitForSeconds(KnockdownTimeout);
    enemyState = UNITSTATE::STANDUP;
    SetTrigger("StandUp");
    Note("enemy stood up", {{"standUpTime", standUpTime}});
    EnemyManager::ResetEnemyTactics(gameObject());
    ReadyAfter(standUpTime);
}

engine::Routine EnemyActions::GroundHit(float recoveryTime) {
    CancelInvoke();
    GlobalAudioPlayer::PlaySFXAtPosition("EnemyGroundPunchHit", transform()->position());
    SetTrigger("GroundHit");
    Note("enemy ground hit", {{"recovery", recoveryTime}});
    co_await engine::WaitForSeconds(recoveryTime);
    // A dead enemy can reach this point, since Death starts this routine for one already on the
    // ground; it must not stand up.
    if (!isDead) SetTrigger("StandUp");
    ReadyAfter(standUpTime);
}

// No damage is dealt here, so d.damage() plays no part: the health goes in StealthDeathCallBack.
// An evaded blow starts no hold.
void EnemyActions::StealthHit(const DamageObject& d, bool /*isDamageByPlayer*/) {
    if (!Accepts(d)) return;
    if (!TakeBlow(d)) return;
    if (d.inflictor) TurnToTargetDirection(d.inflictor->transform(), true);
    if (TimeManager* time = TimeManager::Instance()) time->DoSlowmotion(5.f);
    StartCoroutine(StartStealth());
}

engine::Routine EnemyActions::StartStealth() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    engine::Ref<engine::GameObject> playerObject = player ? player->gameObject() : nullptr;
    if (UnitAnimator* a = animator())
        if (auto* ik = a->GetComponent<CharacterIK>()) ik->fPSHandReferences = nullptr;
    if (registry_ && registry_->gadgetsIKController) GameSignals::RiddenGadgetReleased().Invoke(registry_.get());
    // A kinematic body is skipped by OnFixedUpdate, so pending velocities do not disturb the
    // placing done below.
    if (rb()) rb()->isKinematic = true;
    if (UnitAnimator* a = animator())
        if (a->animator) a->animator->applyRootMotion = true;
    const int index = engine::Random::Range(0, 4);
    // DEATH is outside the default ActiveAIStates, so the decisions leave the enemy alone during
    // the hold although isDead is not yet set.
    enemyState = UNITSTATE::DEATH;
    if (player && player->unitState) player->unitState->currentState = UNITSTATE::PUNCH;
    Note("stealth started", {{"index", index}, {"timeScale", engine::Time::timeScale()}});
    // Capturing by reference works across the waits because these locals live in the coroutine's
    // own frame.
    auto facePlayer = [&] {
        if (playerObject) TurnToTargetDirection(playerObject->transform(), true);
    };
    facePlayer();
    co_await engine::WaitForEndOfFrame();
    facePlayer();
    auto away = [&] {
        return playerObject ? engine::Distance(transform()->position(), playerObject->transform()->position()) : 0.f;
    };
    // The enemy closes in at one unit per second of game time: from 2.6 away it takes one second
    // if the player stands still.
    while (playerObject && away() > 1.6f) {
        facePlayer();
        transform()->SetPosition(transform()->position() + transform()->forward() * engine::Time::deltaTime());
        co_await engine::WaitForEndOfFrame();
    }
    if (playerObject) {
        engine::Transform* p = playerObject->transform();
        // The walk may stop a little inside 1.6 or not run at all, so the exact spot in front of
        // the player is set here.
        transform()->SetPosition(p->position() + p->forward() * 1.6f);
        if (player->unitAnimator) {
            // Both animators receive the same index, so attacker and victim play matching
            // variants.
            player->unitAnimator->SetAnimatorFloat("StealthAttackIndex", static_cast<float>(index));
            player->unitAnimator->SetAnimatorTrigger("StealthAttack");
        }
    }
    SetFloat("StealthHitIndex", static_cast<float>(index));
    SetTrigger("StealthHit");
    const float ahead = playerObject ? glm::dot(playerObject->transform()->forward(),
                                                transform()->position() - playerObject->transform()->position())
                                     : 0.f;
    Note("enemy placed", {{"timeScale", engine::Time::timeScale()}, {"fromPlayer", away()}, {"ahead", ahead}});
    auto healthLeft = [&] { return health() ? health()->CurrentHp : 0; };
    // Both conditions are needed: the finish has been signalled and the health is gone.
    // InitAfterDeath clears the flag so that a later life waits here again.
    while (!(healthLeft() <= 0 && isStealthCallBackReceived)) {
        facePlayer();
        // If the two drift more than 2 apart, the hold is finished without waiting for the clip
        // event.
        if (away() > 2.f) StealthDeathCallBack();
        co_await engine::WaitForEndOfFrame();
    }
}

void EnemyActions::StealthDeathCallBack() {
    // The clip event and the distance check can both call this; the first call counts.
    if (isStealthCallBackReceived) return;
    isStealthCallBackReceived = true;
    // The brain is told before health is taken, because the death may be handled inside that call.
    if (ICharacterBrain* b = brain()) b->SetDeathByStealthAttack(true);
    Note("stealth finished");
    // Taking the full maximum empties the health whatever was left, and the kill is credited to
    // the player.
    if (HealthSystem* h = health()) h->SubstractHealth(h->MaxHp, true);
}
