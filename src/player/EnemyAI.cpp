/*
 * Makes an enemy's choice for each frame and handles its start, revival and death, using the
 * movement and attacks of the base class. Update probes the ground, then DecisionStep refreshes
 * the target and ends in patrol, fighting or spotting. GetDistanceToTarget stores the distance and
 * range that the later walking and attack steps read. A wandering routine takes over the body
 * through isWanderingBeforeNextAttack, and decisions yield while that flag is fresh. Init enters
 * the enemy in EnemyManager's list and Death takes it out.
 */
#include "player/EnemyAI.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/CharacterLayers.hpp"
#include "player/EnemyManager.hpp"
#include "player/HandWeaponsContainer.hpp"
#include "player/HealthSystem.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/UnitAnimator.hpp"
#include "player/WayPointGroup.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(EnemyAI) {
    r.Field("enableAI", &EnemyAI::enableAI);
    r.Field("ActiveAIStates", &EnemyAI::ActiveAIStates);
    r.Field("layerWeightSetted", &EnemyAI::layerWeightSetted);
    r.Field("layersToEnable", &EnemyAI::layersToEnable);
    r.Field("firstWayPointIndex", &EnemyAI::firstWayPointIndex);
    r.Field("chooseFirstWayPointRandom", &EnemyAI::chooseFirstWayPointRandom);
    // The character brain's calls, reachable by name from scene wiring and scripts.
    r.Method("Init", &EnemyAI::Init);
    r.Method("SetEnemyTactic", &EnemyAI::SetEnemyTactic);
    // The brain's request for an attack slot when it applies a fighting behaviour.
    r.Method("SetEnemyTactics", &EnemyAI::SetEnemyTactics);
}

// A group set in the registry wins over one on this object. Null means there is no patrol route,
// and DecisionStep then falls back to Ready.
WayPointGroup* EnemyAI::wayPointGroup() {
    if (auto* r = GetComponent<AICharacterScriptsContainer>())
        if (r->wayPointGroup) return r->wayPointGroup.get();
    return GetComponent<WayPointGroup>();
}

// ---------------------------------------------------------------- life

void EnemyAI::Init() {
    if (isDead) InitAfterDeath();
    bool known = false;
    // Init may run again on a reused character, so the list is searched first to keep the object
    // from being entered twice.
    for (auto& e : EnemyManager::enemyList) known = known || e.get() == gameObject();
    if (!known) EnemyManager::enemyList.emplace_back(gameObject());
    EnemyManager::WatchSceneLoads();
    // The base values have to be captured before SetRandomValues and OnStart change them, since
    // both work from the kept copy.
    KeepBaseValues();
    comboRefused_ = false;
    if (randomizeValues) SetRandomValues();
    OnStart();
    if (PickRandomAttack && !PunchCombos.empty())
        currentCombatComboListIndex = engine::Random::Range(0, static_cast<int>(PunchCombos.size()));
    // One index picks the punch combo, the weapon combo and the weapon enabled here, so it has to
    // be drawn before this step.
    if (combatWeaponAttackFlag)
        if (auto* r = GetComponent<AICharacterScriptsContainer>())
            if (r->handWeaponsContainer) r->handWeaponsContainer->EnableWeapon(currentCombatComboListIndex);
    // A character with a running brain dies through it (loot, ragdoll, removal), which calls
    // Death; without one the enemy hears its own health's death.
    if (HealthSystem* h = health()) {
        // Removing this object's listeners first keeps a repeated Init from subscribing twice. It
        // also drops an old subscription when an enabled brain now handles the death.
        h->onDeath.RemoveListeners(this);
        ICharacterBrain* b = brain();
        if (!b || !b->BrainEnabled()) h->onDeath.AddListener([this](bool) { Death(); }, this);
    }
    Note("enemy initialised", {{"walkSpeed", walkSpeed}, {"attackRange", attackRangeDistance}});
}

// Reverses what Death did to a reused character. Clearing isDead is essential: Death returns at
// once while it is set.
void EnemyAI::InitAfterDeath() {
    CancelEverything();
    enableAI = true;
    isDead = false;
    // A finished enemy is finished again next life: the hold waits for this flag.
    isStealthCallBackReceived = false;
    if (ICharacterBrain* b = brain()) b->SetDeathByStealthAttack(false);
    if (engine::Rigidbody* body = rb()) body->isKinematic = false;
    if (UnitAnimator* a = animator()) a->SetAnimatorBool("isDead", false);
    // The state is changed before StandStill because Move ignores requests in a StopEntireMove
    // state, which could otherwise block the stop.
    enemyState = UNITSTATE::IDLE;
    StandStill();
    gameObject()->layer = engine::Layers::NameToLayer("Enemy");
    if (isActiveAndEnabled())
        if (UnitAnimator* a = animator()) a->FlickerCoroutine(2.f);
    enemyState = UNITSTATE::IDLE;
}

// The isDead guard lets one life end once, even if several sources report the death.
void EnemyAI::Death() {
    if (isDead) return;
    CancelEverything();
    enableAI = false;
    isDead = true;
    if (UnitAnimator* a = animator()) a->SetAnimatorBool("isDead", true);
    StandStill();
    EnemyManager::RemoveEnemyFromList(gameObject());
    gameObject()->layer = engine::Layers::NameToLayer("Environment");
    // enemyState still holds the state from before death, which is why DEATH is written after this
    // choice. An enemy already on the ground plays the ground hit instead of a fall; a
    // KnockdownTimeout of 3 makes that wait one second.
    if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED)
        StartCoroutine(GroundHit(KnockdownTimeout / 3.f));
    else
        SetTrigger("Death");
    GlobalAudioPlayer::PlaySFXAtPosition("EnemyDeath", transform()->position());
    enemyState = UNITSTATE::DEATH;
    Note("enemy died", {{"byStealth", isStealthCallBackReceived}});
    DestroyUnit();
}

void EnemyAI::AnimationLayerSetter() {
    // The flag takes the result of ApplyOnHub, so calls keep trying until one returns true.
    if (layerWeightSetted) return;
    layerWeightSetted = CharacterLayers::ApplyOnHub(animator(), brain(), layersToEnable);
}

// ---------------------------------------------------------------- decisions

RANGE EnemyAI::GetDistanceToTarget(engine::GameObject* t) {
    // A null target counts as far away and leaves the stored distances as they were.
    if (!t) return RANGE::FARRANGE;
    const engine::Vector3 at = transform()->position();
    const engine::Vector3 to = t->transform()->position();
    // The vector keeps the height difference, while distance is measured on the ground plane, so a
    // target on a ledge overhead can be in attack range.
    distanceToTarget = to - at;
    currentPos2D = {at.x, at.z};
    targetPos2D = {to.x, to.z};
    distance = glm::distance(currentPos2D, targetPos2D);
    // The tests run from near to far and overlapping bands go to the nearer one. With attack 2,
    // close 3, mid 5 and far 8, a distance of 4 gives CLOSERANGE, 5 gives MIDRANGE and 8 gives
    // FARRANGE.
    if (distance <= attackRangeDistance) return RANGE::ATTACKRANGE;
    if (distance > attackRangeDistance && distance < midRangeDistance) return RANGE::CLOSERANGE;
    if (distance > closeRangeDistance && distance < farRangeDistance) return RANGE::MIDRANGE;
    return RANGE::FARRANGE;
}

void EnemyAI::Update() {
    IsGrounded();
    // The colliders found by the probe may be reused while this flag is set. Movement from
    // routines runs outside this window and queries physics anew.
    groundProbeLive_ = true;
    DecisionStep();
    groundProbeLive_ = false;
}

void EnemyAI::DecisionStep() {
    doWalkOnWayPoint = false;
    const float now = engine::Time::time();
    // The wandering routine renews this time stamp on every pass. A stamp older than 0.3 seconds
    // means the routine was stopped midway, so the flag it left is cleared here.
    if (isWanderingBeforeNextAttack && now - lastWanderActionTimeInAttack > 0.3f) isWanderingBeforeNextAttack = false;
    WayPointGroup* group = wayPointGroup();
    if (target) {
        if (!target->activeInHierarchy()) {
            PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
            // An inactive player target is replaced by the current player object, and other
            // inactive targets are dropped. The result may be null, which GetDistanceToTarget
            // accepts.
            target = target->CompareTag("Player") && player ? player->gameObject() : nullptr;
        }
        if (enableAI) {
            range = GetDistanceToTarget(target.get());
        } else if (!group) {
            Ready();
            return;
        } else {
            doWalkOnWayPoint = true;
        }
    } else {
        if (!group) {
            Ready();
            return;
        }
        doWalkOnWayPoint = true;
    }
    // The target and range are refreshed above even while the routine moves the body, but no
    // second movement is requested.
    if (isWanderingBeforeNextAttack) return;
    if (doWalkOnWayPoint) {
        if (!group->wayPoints.empty())
            WalkOnWayPoint();
        else
            Ready();
        return;
    }
    if (isDead || !enableAI) return;
    // With the default list the enemy acts in IDLE and WALK, so a running attack or hit reaction
    // is left to finish.
    if (In(ActiveAIStates, enemyState) && targetSpotted) {
        ICharacterBrain* b = brain();
        if (b && b->CurrentAIBehavior() == AIBehavior::Shooting)
            AIShooting();
        else
            AICombat();
        return;
    }
    // Sight uses the full three-dimensional distance, unlike the range bands. This frame just sets
    // the flag; fighting can begin on the next Update.
    if (!targetSpotted && sightDistance > engine::Magnitude(distanceToTarget) && target) {
        targetSpotted = true;
        Note("target spotted", {{"distance", distance}, {"tactic", engine::EnumToString(enemyTactic)}});
    }
}

// ENGAGE and KEEPCLOSEDISTANCE are left to the caller, because their goal distance or margin
// depends on the case.
void EnemyAI::HoldDistance() {
    switch (enemyTactic) {
        case ENEMYTACTIC::KEEPMEDIUMDISTANCE: WalkTo(midRangeDistance, RangeMarging); break;
        case ENEMYTACTIC::KEEPFARDISTANCE: WalkTo(farRangeDistance, RangeMarging); break;
        case ENEMYTACTIC::STANDSTILL: Ready(); break;
        default: break;
    }
}

// Returns false when the target is in attack range and no cliff is noted; the caller may then
// attack.
bool EnemyAI::ApproachOrHoldOff() {
    if (target) TurnToTargetDirection(target->transform(), true);
    if (range != RANGE::ATTACKRANGE) {
        if (enemyTactic == ENEMYTACTIC::ENGAGE) WalkTo(attackRangeDistance, 0.f);
        if (enemyTactic == ENEMYTACTIC::KEEPCLOSEDISTANCE) WalkTo(closeRangeDistance, RangeMarging);
        HoldDistance();
        return true;
    }
    // cliffSpotted holds the last result of PitfallSpotted, which is renewed by attempts to move.
    if (cliffSpotted) {
        if (enemyTactic == ENEMYTACTIC::KEEPCLOSEDISTANCE) WalkTo(closeRangeDistance, 0.f);
        HoldDistance();
        return true;
    }
    return false;
}

void EnemyAI::AICombat() {
    if (ApproachOrHoldOff()) return;
    Combo* combo = currentCombo();
    if (!combo || combo->hitsList.empty()) {
        ATTACK();  // refuses with a log line
        return;
    }
    if (combo->currentHitIndex < 0 || combo->currentHitIndex >= static_cast<int>(combo->hitsList.size()))
        combo->currentHitIndex = 0;
    const DamageObject& next = combo->hitsList[combo->currentHitIndex];
    const float now = engine::Time::time();
    // The coming hit's own duration must have passed since the last attack. TakeBlow also stamps
    // lastAttackTime, so being struck delays the answer.
    if (now - lastAttackTime > next.duration()) canHitNow = true;
    // A started combo skips the long pause. With an interval of 2 seconds, hit 1 waits for its
    // duration alone, while hit 0 waits the full 2 seconds and the enemy wanders meanwhile.
    if (now - lastAttackTime >= comboAttackInterval || combo->currentHitIndex != 0) {
        if (canHitNow)
            ATTACK();
        else
            Ready();
        return;
    }
    if (!isWanderingBeforeNextAttack) StartCoroutine(WanderingBeforeNextAttack());
}

void EnemyAI::AIShooting() {
    if (ApproachOrHoldOff()) return;
    const float now = engine::Time::time();
    if (!isWanderingBeforeNextAttack && now - lastWanderActionTimeInAttack > 5.f)
        StartCoroutine(WanderingBeforeNextShoot());
    Combo* combo = currentCombo();
    // The clamp picks a readable entry without changing the combo's index: index 5 in a list of
    // three reads entry 2. Without hits the pause is zero.
    const float duration =
        combo && !combo->hitsList.empty()
            ? combo->hitsList[std::clamp(combo->currentHitIndex, 0, static_cast<int>(combo->hitsList.size()) - 1)]
                  .duration()
            : 0.f;
    if (now - lastAttackTime > duration) {
        canHitNow = true;
    } else if (!canHitNow) {
        // Ready would stop the body and reset the walking parameters, so during wandering the
        // state alone is changed.
        if (isWanderingBeforeNextAttack)
            enemyState = UNITSTATE::IDLE;
        else
            Ready();
        return;
    }
    ICharacterBrain* b = brain();
    if (b && b->CurrentAIBehavior() == AIBehavior::Shooting)
        Shoot();
    else
        ATTACK();
}

void EnemyAI::WalkOnWayPoint() {
    WayPointGroup* group = wayPointGroup();
    if (!group || group->wayPoints.empty()) return;
    const int count = static_cast<int>(group->wayPoints.size());
    // The first point is random or the configured one, and an index outside the list falls back to
    // 0, as 7 does with four points.
    if (!currentWayPoint) {
        currentWayPointIndex = chooseFirstWayPointRandom ? engine::Random::Range(0, count)
                               : (firstWayPointIndex >= 0 && firstWayPointIndex < count) ? firstWayPointIndex
                                                                                         : 0;
        currentWayPoint = group->wayPoints[currentWayPointIndex];
    }
    if (!currentWayPoint) return;
    // This overwrites the shared distance and range with those to the waypoint, which
    // WalkToWayPoint then reads.
    range = GetDistanceToTarget(currentWayPoint->gameObject());
    TurnToTargetDirection(currentWayPoint.get(), true);
    // Clamping at zero lets the exact comparison end the wait. From 2 seconds with frames of 0.5,
    // four calls wait and the fifth goes on.
    if (waitOnWayPointBeforeMovingToNext != 0.f) {
        waitOnWayPointBeforeMovingToNext = std::max(0.f, waitOnWayPointBeforeMovingToNext - engine::Time::deltaTime());
        return;
    }
    // WalkToWayPoint leaves IDLE on arrival and WALK on the way, so nearness alone does not
    // advance the route. The index wraps: with four points, 3 is followed by 0.
    if (range == RANGE::ATTACKRANGE && enemyState == UNITSTATE::IDLE) {
        currentWayPointIndex = (currentWayPointIndex + 1) % count;
        currentWayPoint = group->wayPoints[currentWayPointIndex];
    }
    WalkToWayPoint(currentWayPoint.get(), 0.4f);
}

void EnemyAI::SetEnemyTactics() { EnemyManager::SetEnemyTactics(gameObject()); }
