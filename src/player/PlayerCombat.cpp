/*
 * Turns the player's attack, block, pick-up and use inputs into blows, and carries out what
 * happens when the player is struck. A press goes through OnPreInputEvent, which may first run or
 * dash to a target, then OnPostInputEvent, then Punch, Kick or UseWeapon. Blows are recorded in
 * lastAttack, which the hit checks read when they overlap the attack box. The unit state steers
 * everything: it gates input, and Ready returns it to idle or plays the buffered combo hit.
 * Coroutines handle whatever spans several steps, and most body speeds pass through fixedVelocity,
 * applied once in FixedUpdate.
 */
#include "player/PlayerCombat.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CamShake.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Dropdown.hpp"
#include "player/BreakableObject.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyManager.hpp"
#include "player/HealthSystem.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerMovement.hpp"
#include "player/PlayerReport.hpp"
#include "player/TargetsController.hpp"
#include "player/UnitAnimator.hpp"
#include "player/WeaponPickup.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(PlayerCombat) {
    using C = PlayerCombat;
    r.Field("PunchCombos", &C::PunchCombos);
    r.Field("currentlyUnlockCombos", &C::currentlyUnlockCombos);
    r.Field("doUpdateComboRandomly", &C::doUpdateComboRandomly);
    r.Field("combatComboStartingListIndexInAnimator", &C::combatComboStartingListIndexInAnimator);
    r.Field("KickCombo", &C::KickCombo);
    r.Field("JumpKickData", &C::JumpKickData);
    r.Field("GroundPunchData", &C::GroundPunchData);
    r.Field("GroundKickData", &C::GroundKickData);
    r.Field("RunningPunch", &C::RunningPunch);
    r.Field("RunningKick", &C::RunningKick);
    r.Field("comboContinueOnHit", &C::comboContinueOnHit);
    r.Field("resetComboChainOnChangeCombo", &C::resetComboChainOnChangeCombo);
    r.Field("hitZRange", &C::hitZRange);
    r.Field("GroundAttackDistance", &C::GroundAttackDistance);
    r.Field("range", &C::range);
    r.Field("breakableRange", &C::breakableRange);
    r.Field("runningStartDistanceTowardsEnemy", &C::runningStartDistanceTowardsEnemy);
    r.Field("timeDelayBeforeRunningAttack", &C::timeDelayBeforeRunningAttack);
    r.Field("canSlashToAttack", &C::canSlashToAttack);
    r.Field("distanceToAttack", &C::distanceToAttack);
    r.Field("distanceToLoseTempTargetSemiAutoMode", &C::distanceToLoseTempTargetSemiAutoMode);
    r.Field("distanceToLoseTempTargetStrafeMode", &C::distanceToLoseTempTargetStrafeMode);
    r.Field("targetLayer", &C::targetLayer);
    r.Field("breakableTargetLayer", &C::breakableTargetLayer);
    r.Field("AttackStates", &C::AttackStates);
    r.Field("MovementStates", &C::MovementStates);
    r.Field("blockAttacksFromBehind", &C::blockAttacksFromBehind);
    r.Field("invulnerableDuringJump", &C::invulnerableDuringJump);
    r.Field("hitRecoveryTime", &C::hitRecoveryTime);
    r.Field("hitThreshold", &C::hitThreshold);
    r.Field("hitKnockBackForce", &C::hitKnockBackForce);
    r.Field("knockdownHitCount", &C::knockdownHitCount);
    r.Field("hitKnockDownResetTime", &C::hitKnockDownResetTime);
    r.Field("KnockdownTimeout", &C::KnockdownTimeout);
    r.Field("KnockdownUpForce", &C::KnockdownUpForce);
    r.Field("KnockdownStandUpTime", &C::KnockdownStandUpTime);
    r.Field("knockdownWaitTimeOut", &C::knockdownWaitTimeOut);
    r.Field("knockdownVoiceSFX", &C::knockdownVoiceSFX);
    r.Field("hitVoiceSFX", &C::hitVoiceSFX);
    r.Field("deathVoiceSFX", &C::deathVoiceSFX);
    r.Field("defenceHitSFX", &C::defenceHitSFX);
    r.Field("dropSFX", &C::dropSFX);
    r.Field("HitableStates", &C::HitableStates);
    r.Field("DefendStates", &C::DefendStates);
    r.Method("CheckForHit", &C::CheckForHit);
    r.Method("UpdateComboNumberFromInspector", &C::UpdateComboNumberFromInspector);
    r.Method("Death", &C::Death);
    r.Method("PickUpItem", &C::PickUpItem);
    r.Method("interactWithItem", &C::interactWithItem);
    // interactWithItem asks for this method by the same string when it delays the pick-up, so the
    // two names have to change together.
    r.Method("pickupItem", &C::pickupItem);
    r.Method("UnEquipWeapon", &C::UnEquipWeapon);
    r.Method("UseWeapon", &C::UseWeapon);
}

namespace {
// Stick input no longer than this counts as centred.
constexpr float kTiny = 0.00001f;
// Degrees to either side of forward, so the cone that counts as facing is 20 degrees wide in all.
constexpr float kFacingAngle = 10.f;

// A missing movement component reads as a centred stick, which closes the running attack in
// OnPreInputEvent and leaves shooting open.
bool JoystickOffCentre(const PlayerMovement* m) { return m && glm::length(m->inputDirection) > kTiny; }

// Text for the run report written by doAttack; no game logic depends on these words.
const char* InputName(UNITSTATE s) {
    switch (s) {
        case UNITSTATE::PUNCH: return "punch";
        case UNITSTATE::KICK: return "kick";
        case UNITSTATE::ATTACK: return "running attack";
        case UNITSTATE::JUMPKICK: return "jump kick";
        case UNITSTATE::GROUNDPUNCH: return "ground punch";
        case UNITSTATE::GROUNDKICK: return "ground kick";
        default: return "attack";
    }
}
}  // namespace

// ---------------------------------------------------------------- look-ups

PlayerCharacterScriptsContainer* PlayerCombat::Registry() const { return PlayerCharacterScriptsContainer::Instance(); }

// Looked up through the registry on each call and null without one, so callers test the result
// before use.
PlayerAdvanceController* PlayerCombat::Mode() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->playerAdvanceController.get() : nullptr;
}

engine::Animator* PlayerCombat::Anim() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->animator.get() : nullptr;
}

// With no UnitState the player reads as idle in every test, and SetState below does nothing.
UNITSTATE PlayerCombat::State() const { return playerState ? playerState->currentState : UNITSTATE::IDLE; }

void PlayerCombat::SetState(UNITSTATE s) {
    if (playerState) playerState->SetState(s);
}

// The component is searched for on first use and then kept. RunningToTarget reads the kept
// reference directly without searching, so it answers false until this has run once; Start calls
// it for that reason.
PlayerMovement* PlayerCombat::playerMovementComponent() {
    if (!movement_) movement_ = GetComponent<PlayerMovement>();
    return movement_.get();
}

TargetsController* PlayerCombat::targetsControllers() {
    if (!targets_) targets_ = GetComponent<TargetsController>();
    return targets_.get();
}

engine::Transform* PlayerCombat::weaponBone() const {
    PlayerCharacterScriptsContainer* p = Registry();
    return p ? p->lightWeaponBone.get() : nullptr;
}

// Asks the movement component held by the registry, not the one cached here. With either missing
// the player counts as airborne, which turns a punch into the jump kick.
bool PlayerCombat::isGrounded() const {
    PlayerCharacterScriptsContainer* p = Registry();
    PlayerMovement* m = p ? p->playerMovement.get() : nullptr;
    return m && m->IsGrounded();
}

// True during both kinds of approach, since a dash raises both flags and a run raises only the
// first.
bool PlayerCombat::RunningToTarget() const {
    PlayerMovement* m = movement_.get();
    return m && (m->isMovingTowardsTarget || m->isSlashingTowardsTarget);
}

// A null target is accepted and ignored, so callers can pass currentTarget without testing it.
void PlayerCombat::TurnToTarget(engine::Transform* target) {
    if (PlayerAdvanceController* mode = Mode(); mode && target) mode->TurnToTargetDirection(target, true, 10.f);
}

// A weapon named "Gun" searches two and a half times as far: with a range of 4 the radius becomes
// 10.
float PlayerCombat::SearchRadius() const {
    return currentWeapon && currentWeapon->weaponName == "Gun" ? range * 2.5f : range;
}

// Null also for a target that has no EnemyAI, such as a breakable prop. CheckToRun and
// CheckToShoot drop the target in that case.
EnemyAI* PlayerCombat::TargetBrain() const {
    engine::Transform* t = currentTarget.get();
    return t ? t->gameObject()->GetComponent<EnemyAI>() : nullptr;
}

void PlayerCombat::Report(const std::string& what, engine::Json detail) { PlayerReport::Note(what, detail); }

// ---------------------------------------------------------------- lifecycle

void PlayerCombat::Start() {
    animator = GetComponentInChildren<UnitAnimator>();
    playerState = GetComponent<UnitState>();
    rb = GetComponent<engine::Rigidbody>();
    if (!animator) engine::Log::Error(this, "No player animator found inside " + name());
    if (!playerState) engine::Log::Error(this, "No playerState component found on " + name());
    if (!rb) engine::Log::Error(this, "No rigidbody component found on " + name());
    playerMovementComponent();
    targetsControllers();
    // One mask for the attack box, so a single overlap finds enemies and breakable props alike.
    HitLayerMask = targetLayer | breakableTargetLayer;
    // Hit ignores blows in any state missing from HitableStates, so adding the two airborne states
    // here is what makes the player vulnerable in a jump.
    if (!invulnerableDuringJump) {
        HitableStates.push_back(UNITSTATE::JUMPING);
        HitableStates.push_back(UNITSTATE::JUMPKICK);
    }
    if (doUpdateComboRandomly)
        UpdateCurrentComboNumber();
    else
        SetCurrentComboValues();
}

// The listener is registered with this component as its owner, which is the handle OnDisable uses
// to remove it again.
void PlayerCombat::OnEnable() {
    InputsHandler::OnInputEvent.AddListener(
        [this](const std::string& action, BUTTONSTATE state) { OnPreInputEvent(action, static_cast<int>(state)); },
        this);
}

void PlayerCombat::OnDisable() { InputsHandler::OnInputEvent.RemoveListeners(this); }

void PlayerCombat::Update() {
    // Counts down rather than storing a moment: OnPreInputEvent sets it to 1, and it reaches 0 one
    // second later.
    lastAttackButtonPressedTime = engine::Mathf::MoveTowards(lastAttackButtonPressedTime, 0.f, engine::Time::deltaTime());
    // Runs every frame with the held state of the key, so letting go is noticed here without a
    // separate release event.
    Defend(InputsHandler::isDefendKeyDown);
    // The combo switch asked for by Punch or Ready waits for idle, so the animator's combo index
    // does not change in the middle of a blow.
    if (updateCurrentCombo && State() == UNITSTATE::IDLE) {
        if (doUpdateComboRandomly)
            UpdateCurrentComboNumber();
        else
            SetCurrentComboValues();
        updateCurrentCombo = false;
    }
}

// A requested velocity lasts for one physics step. Whoever wants a longer push has to write
// fixedVelocity and raise updateVelocity again, as KnockDownSequence does. On a kinematic body the
// request is used up without effect.
void PlayerCombat::FixedUpdate() {
    if (!updateVelocity) return;
    if (rb && !rb->isKinematic) rb->SetVelocity(fixedVelocity);
    updateVelocity = false;
}

// The stop takes effect at the next FixedUpdate, not at once, and clears vertical speed too. A
// later write to fixedVelocity before that step replaces it.
void PlayerCombat::StopBody() {
    fixedVelocity = engine::Vec3::zero;
    updateVelocity = true;
}

// ---------------------------------------------------------------- combo choice

void PlayerCombat::UpdateCurrentComboNumber() {
    const float now = engine::Time::time();
    // At most one draw in two seconds. After a change at 10.0 a call at 11.5 leaves combo and
    // animator as they are, while one at 12.1 draws again.
    if (!(now > lastTimeComboChanged + 2.f)) return;
    lastTimeComboChanged = now;
    // The draw picks a position in the list, and the entry found there is the index into
    // PunchCombos: with entries 0, 3 and 5 the result can be 5 but not 4.
    if (!currentlyUnlockCombos.empty())
        currentCombatComboListIndex =
            currentlyUnlockCombos[engine::Random::Range(0, static_cast<int>(currentlyUnlockCombos.size()))];
    SetCurrentComboValues();
}

// The animator numbers its combos from an offset, so with a start of 2 and combo 3 it receives 5.
// The value goes out both as an int and as a float parameter, and the two have to stay equal.
void PlayerCombat::SetCurrentComboValues() {
    const int index = combatComboStartingListIndexInAnimator + currentCombatComboListIndex;
    if (animator) {
        animator->SetAnimatorInt("CurrentComboIndex", index);
        animator->SetAnimatorFloat("CurrentComboIndexFloat", static_cast<float>(index));
    }
}

void PlayerCombat::UpdateComboNumberFromInspector() {
    UIObjectsContainer* ui = UIObjectsContainer::HasInstance() ? UIObjectsContainer::Instance() : nullptr;
    engine::Dropdown* dropdown = ui ? ui->dropdown.get() : nullptr;
    if (!dropdown) return;
    currentCombatComboListIndex = dropdown->value;
    // A dropdown value outside PunchCombos falls back to the first unlocked combo, or to 0 when
    // none is unlocked.
    if (currentCombatComboListIndex < 0 || currentCombatComboListIndex >= static_cast<int>(PunchCombos.size()))
        currentCombatComboListIndex = currentlyUnlockCombos.empty() ? 0 : currentlyUnlockCombos.front();
    SetCurrentComboValues();
}

// ---------------------------------------------------------------- input and target choice

void PlayerCombat::OnPreInputEvent(const std::string& action, int /*buttonState*/) {
    // This gate covers every action, including "Use" and "Fire": nothing is accepted from a dead
    // player or in a state outside AttackStates.
    if (!InList(AttackStates, State()) || isDead) return;
    PlayerMovement* m = playerMovementComponent();
    const bool attack = action == "Punch" || action == "Kick";
    if (attack && !currentWeapon) {
        if (isGrounded()) {
            // A press while running with the stick pushed becomes the running attack at once, with
            // no target search. With a delay of 2 and the last one at 10.0, a press at 11.5 takes
            // the ordinary path below instead.
            if (JoystickOffCentre(m) && State() == UNITSTATE::RUN &&
                engine::Time::time() > lastRunningAttakTime + timeDelayBeforeRunningAttack) {
                RunningAttack(action);
            } else {
                // Props are tried before enemies. The order matters because CheckToRun drops a
                // target without an EnemyAI; it is reached only when no approach is under way and
                // the state is one of MovementStates.
                CheckToRun_BreakableTargets(action);
                if (RunningToTarget())
                    OnPostInputEvent(action);
                else if (InList(MovementStates, State()))
                    CheckToRun(action);
                else
                    OnPostInputEvent(action);
            }
            lastAttackButtonPressedTime = 1.f;
        } else {
            // In the air there is no search or approach; Punch and Kick both turn the press into
            // the jump kick.
            OnPostInputEvent(action);
        }
    }
    if (action == "Use") PickUpItem();
    if (action == "Fire" && currentWeapon) CheckToShoot("Fire");
    // With a weapon in hand, punch and kick are both passed on as "Fire" and end in UseWeapon, so
    // the bare-handed combos are not entered from here.
    if (attack && currentWeapon) CheckToShoot("Fire");
}

// The state is tested again because a dash calls this several physics steps after the press was
// accepted, and the player may have been struck or have died in between.
void PlayerCombat::OnPostInputEvent(const std::string& action) {
    if (!InList(AttackStates, State()) || isDead) return;
    if (action == "Punch")
        Punch(action);
    else if (action == "Kick")
        Kick(action);
    else if (action == "Fire")
        UseWeapon();
}

// Picks between running to the target, dashing at it and striking on the spot. With a running
// start of 6 and an attack distance of 1.5, an enemy at 8 is run to, one at 3 is dashed at if
// canSlashToAttack is set, and one at 1 is struck from where the player stands.
void PlayerCombat::CheckToRun(const std::string& action) {
    const engine::Vector3 at = transform()->position();
    if (engine::Transform* t = currentTarget.get()) {
        // The current enemy is kept until it is farther than this, is down or dead, or has no
        // EnemyAI. Only then is a new one searched for, so presses in a row stay on the same
        // enemy.
        const float lose = PlayerMovement::GlobalControlType() == CombatControllerType::StrafeFighting
                               ? distanceToLoseTempTargetStrafeMode
                               : distanceToLoseTempTargetSemiAutoMode;
        EnemyAI* brain = TargetBrain();
        if (engine::Distance(at, t->position()) > lose || !brain || brain->IsDownOrDead()) currentTarget = nullptr;
    }
    if (!currentTarget)
        if (TargetsController* finder = targetsControllers())
            currentTarget = finder->FindTargetInRangeOptimized(SearchRadius(), targetLayer);
    // An approach already carries a press of its own; starting a second one would have two
    // coroutines writing the same flags and direction.
    if (RunningToTarget() || State() == UNITSTATE::ATTACK) return;
    engine::Transform* target = currentTarget.get();
    const float distance = target ? engine::Distance(at, target->position()) : 0.f;
    if (target && distance > runningStartDistanceTowardsEnemy) {
        // The press travels with the coroutine and is carried out on arrival, which is why nothing
        // else happens here.
        StartCoroutine(MoveTowardsTarget(target, action));
        return;
    }
    if (target && canSlashToAttack && distance >= distanceToAttack && distance < runningStartDistanceTowardsEnemy) {
        StartCoroutine(SlashTowardsTarget(target, action));
        return;
    }
    TurnToTarget(target);
    OnPostInputEvent(action);
}

void PlayerCombat::CheckToShoot(const std::string& action) {
    // The same radius decides when the old target is dropped and how far the search for a new one
    // reaches.
    const float radius = SearchRadius();
    if (currentTarget) {
        EnemyAI* brain = TargetBrain();
        if (!brain || brain->IsDownOrDead() ||
            engine::Distance(transform()->position(), currentTarget->position()) > radius)
            currentTarget = nullptr;
    }
    if (!currentTarget)
        if (TargetsController* finder = targetsControllers())
            currentTarget = finder->FindTargetInRangeCameraFruwstomOptimized(radius, targetLayer);
    if (RunningToTarget() || State() == UNITSTATE::ATTACK) return;
    PlayerMovement* m = playerMovementComponent();
    // A pushed stick ends the press here, after the target has been refreshed but before any turn
    // or shot.
    if (JoystickOffCentre(m)) return;
    // The turn is blended rather than forced, at the jump's turning speed in mid-jump, the normal
    // one otherwise, and 15 without a movement component.
    if (engine::Transform* target = currentTarget.get())
        if (PlayerAdvanceController* mode = Mode())
            mode->TurnToTargetDirection(target, false,
                                        m && m->jumpInProgress ? m->jumpRotationSpeed : m ? m->rotationSpeed : 15.f);
    OnPostInputEvent(action);
}

void PlayerCombat::CheckToRun_BreakableTargets(const std::string& action) {
    TargetsController* finder = targetsControllers();
    engine::Transform* prop = finder ? finder->FindBreakableTargetInRangeOptimized(breakableRange, breakableTargetLayer)
                                     : nullptr;
    if (!prop || !prop->gameObject()->GetComponent<BreakableObject>()) return;
    // The prop replaces any enemy as current target even if no approach is started below.
    currentTarget = prop;
    if (RunningToTarget() || State() == UNITSTATE::ATTACK) return;
    if (engine::Distance(transform()->position(), prop->position()) < breakableRange)
        StartCoroutine(MoveTowardsTarget(prop, action));
}

// Raises the moving flag and keeps directionToMoveTowards pointed at the target until it is within
// distanceToAttack; the body's velocity is not set in the loop. The target is tested again after
// each wait because it can disappear meanwhile.
engine::Routine PlayerCombat::MoveTowardsTarget(engine::Ref<engine::Transform> target, std::string action) {
    PlayerMovement* m = playerMovementComponent();
    // A dash in progress owns both flags, so this run gives way to it. The same test in the loop
    // lets a dash that starts later take over.
    if (!m || m->isSlashingTowardsTarget) co_return;
    if (!target) {
        RunningAttack(action);
        co_return;
    }
    m->isMovingTowardsTarget = true;
    Report("target approached", {{"target", target->gameObject()->name}});
    while (target && engine::Distance(transform()->position(), target->position()) > distanceToAttack &&
           !m->isSlashingTowardsTarget) {
        // Off the ground the direction is left as it was, so a jump during the run keeps the
        // heading of the last grounded step.
        const bool grounded = isGrounded();
        co_await engine::WaitForFixedUpdate();
        if (!target) break;
        if (grounded) {
            engine::Vector3 d = target->position() - transform()->position();
            directionToMoveTowards = engine::SafeNormalize(d) * (m ? m->runSpeed : 6.f);
        }
    }
    // If a dash took over, the flags and the body are left to it; clearing them here would end the
    // dash's claim too early.
    if (!m->isSlashingTowardsTarget) {
        m->isMovingTowardsTarget = false;
        // The attack's animation holds the body where the run ended; without root motion in
        // the clips the run's speed would carry the player on into the target.
        StopBody();
    }
    if (target) TurnToTarget(target.get());
    // Reached even when the target has vanished, so an accepted press still gives a running attack
    // if the player is grounded.
    RunningAttack(action);
}

// A short dash that drives the body's velocity directly, then places the player at striking
// distance and hands the press on. Both approach flags are up for its whole length, which keeps
// CheckToRun and CheckToShoot from starting anything else.
engine::Routine PlayerCombat::SlashTowardsTarget(engine::Ref<engine::Transform> target, std::string action) {
    if (!Registry()) co_await engine::NextFrame();
    PlayerMovement* m = playerMovementComponent();
    if (target && m) {
        m->isMovingTowardsTarget = true;
        m->isSlashingTowardsTarget = true;
        Report("target dashed at", {{"target", target->gameObject()->name}});
        // Seconds left to arrive. The speed is the remaining gap over the remaining time: 3 units
        // in 0.3 s gives 10 per second, and after a step of 0.02 s the gap of 2.8 over 0.28 gives
        // 10 again.
        float timeLeft = 0.3f;
        while (Registry() && target && engine::Distance(transform()->position(), target->position()) > distanceToAttack) {
            co_await engine::WaitForFixedUpdate();
            if (!target) break;
            // Root motion is held off on each step so that movement in the clips does not add to
            // the velocity set below.
            if (PlayerAdvanceController* mode = Mode()) mode->SetApplyRootMotion(false);
            if (isGrounded()) {
                const float dt = engine::Time::fixedDeltaTime();
                if (animator) animator->SetAnimatorBool("Slashing", true);
                const engine::Vector3 d = target->position() - transform()->position();
                directionToMoveTowards = engine::SafeNormalize(d) * m->runSpeed;
                if (rb) rb->SetVelocity(d / timeLeft);
                // Kept at one step or more, so a dash that runs late goes on closing the gap and
                // the division above never meets zero.
                timeLeft = std::max(timeLeft - dt, dt);
            }
        }
        if (PlayerAdvanceController* mode = Mode()) mode->SetApplyRootMotion(true);
        if (animator) animator->SetAnimatorBool("Slashing", false);
        if (rb) rb->SetVelocity(engine::Vec3::zero);
        // Corrects whatever the last step left over: the player is put exactly distanceToAttack
        // from the target on the line between them. A player who ended at 1.2 with a distance of
        // 1.5 is moved back by 0.3.
        if (target) {
            const engine::Vector3 from = target->position();
            const engine::Vector3 d = engine::SafeNormalize(transform()->position() - from);
            transform()->SetPosition(from + d * distanceToAttack);
        }
        // Both flags have to drop before OnPostInputEvent is called, because Punch starts no
        // grounded punch while RunningToTarget is true.
        m->isMovingTowardsTarget = false;
        m->isSlashingTowardsTarget = false;
    }
    if (Registry() && target) TurnToTarget(target.get());
    OnPostInputEvent(action);
}

void PlayerCombat::RunningAttack(const std::string& /*action*/) {
    SetState(UNITSTATE::RUN);
    // Stamped before the ground test, so the delay before the next running attack also starts when
    // this one comes to nothing in the air.
    lastRunningAttakTime = engine::Time::time();
    if (!isGrounded()) return;
    if (animator) animator->SetAnimatorBool("Run", false);
    // The input name given here is neither "Punch" nor "Kick", so with
    // resetComboChainOnChangeCombo set the next press starts its chain from the first hit.
    if (!RunningPunch.animTrigger().empty()) doAttack(RunningPunch, UNITSTATE::ATTACK, "RunningJumpKickDown", false);
}

// ---------------------------------------------------------------- the blows

bool PlayerCombat::NearbyEnemyDown() {
    const engine::Vector3 at = transform()->position();
    EnemyAI* nearest = nullptr;
    // Starting from the limit means enemies at or beyond GroundAttackDistance are never chosen.
    float best = GroundAttackDistance;
    // The live enemies; a lying one still counts here.
    for (EnemyAI* enemy : engine::FindObjectsOfType<EnemyAI>()) {
        if (enemy->isDead || !isFacingTarget(enemy->gameObject())) continue;
        const float d = engine::Distance(at, enemy->transform()->position());
        if (d < best) {
            best = d;
            nearest = enemy;
        }
    }
    // Only the nearest living enemy being faced decides. One standing at 1.0 hides one lying at
    // 1.4, and the press then stays an ordinary punch or kick.
    return nearest &&
           (nearest->enemyState == UNITSTATE::KNOCKDOWNGROUNDED || nearest->enemyState == UNITSTATE::GROUNDHIT);
}

// The window runs from the start of the last blow. With a start at 10.0, a duration of 0.5 and a
// reset time of 0.4, a press before 10.9 continues the chain. Ready sets lastAttackTime to 0 to
// let it lapse after a miss.
bool PlayerCombat::InComboWindow() const {
    return hasLastAttack &&
           engine::Time::time() < lastAttackTime + lastAttack.duration() + lastAttack.comboResetTime();
}

// Tries the cases in order: a blow at a lying enemy, a fresh combo hit, a press stored during a
// running punch, and the jump kick in the air. A stored press is not played here but by Ready.
void PlayerCombat::Punch(const std::string& action) {
    const bool grounded = isGrounded();
    if (action == "Punch" && State() != UNITSTATE::PUNCH && grounded && NearbyEnemyDown()) {
        // Ground blows alternate by the count doAttack keeps: 0 gives the punch, 1 the kick, 2 the
        // punch again.
        const bool odd = numberOfGroundAttacks % 2 == 1;
        const DamageObject& blow = odd ? GroundKickData : GroundPunchData;
        if (!blow.animTrigger().empty())
            doAttack(blow, odd ? UNITSTATE::GROUNDKICK : UNITSTATE::GROUNDPUNCH, odd ? "Kick" : "Punch", false);
        return;
    }
    // Minus one makes either path below arrive at hit 0: the open window adds one to it, and the
    // closed one sets 0 directly.
    if (resetComboChainOnChangeCombo && action != lastAttackInput) {
        attackNum = -1;
        updateCurrentCombo = true;
    }
    // Copied again on each press so that a changed combo choice is picked up. An index outside the
    // list leaves the previous hits in place.
    if (currentCombatComboListIndex >= 0 && currentCombatComboListIndex < static_cast<int>(PunchCombos.size())) {
        currentCombo = PunchCombos[currentCombatComboListIndex];
        PunchCombo = currentCombo.hitsList;
    }
    const int length = static_cast<int>(PunchCombo.size());
    const UNITSTATE state = State();
    if (action == "Punch" && !RunningToTarget() && state != UNITSTATE::PUNCH && state != UNITSTATE::KICK && grounded) {
        // Ready has already moved attackNum on before it replays the press, so the number is left
        // alone this once; counting again would skip a hit.
        if (stopUpdatingAttackNumberInCaseOfReady) {
        } else if (InComboWindow() && !continuePunchCombo && attackNum < length - 1) {
            // In a three-hit combo, presses inside the window go 0, 1, 2. The next one returns to
            // 0 and asks Update for a new combo choice.
            ++attackNum;
        } else {
            attackNum = 0;
            updateCurrentCombo = true;
        }
        stopUpdatingAttackNumberInCaseOfReady = false;
        if (attackNum >= 0 && attackNum < length && !PunchCombo[attackNum].animTrigger().empty())
            doAttack(PunchCombo[attackNum], UNITSTATE::PUNCH, "Punch", false);
    } else if (action == "Punch" && state == UNITSTATE::PUNCH && !continuePunchCombo && grounded &&
               attackNum < length - 1) {
        // A press during a punch is remembered until Ready, and replaces a remembered kick. The
        // last hit of the combo takes no further press.
        continuePunchCombo = true;
        continueKickCombo = false;
    } else if (action == "Punch" && !grounded && !JumpKickData.animTrigger().empty()) {
        // Recorded as "Kick" although it came from a punch press, so for the chain reset it counts
        // as a kick.
        doAttack(JumpKickData, UNITSTATE::JUMPKICK, "Kick", false);
        StartCoroutine(JumpKickInProgress());
    }
}

// Follows Punch with three differences: a lying enemy always gets the kick, the air is dealt with
// before the combo, and there is a single kick list rather than a choice of combos.
void PlayerCombat::Kick(const std::string& action) {
    const bool grounded = isGrounded();
    if (action == "Kick" && State() != UNITSTATE::KICK && grounded && NearbyEnemyDown()) {
        if (!GroundKickData.animTrigger().empty()) doAttack(GroundKickData, UNITSTATE::GROUNDKICK, "Kick", false);
        return;
    }
    // attackNum is shared by the punch and kick chains, so without this reset a kick after two
    // punches could continue at the number the punches had reached.
    if (resetComboChainOnChangeCombo && action != lastAttackInput) attackNum = -1;
    if (action == "Kick" && !grounded) {
        if (!JumpKickData.animTrigger().empty()) {
            doAttack(JumpKickData, UNITSTATE::JUMPKICK, "Kick", false);
            StartCoroutine(JumpKickInProgress());
        }
        return;
    }
    const int length = static_cast<int>(KickCombo.size());
    const UNITSTATE state = State();
    if (action == "Kick" && state != UNITSTATE::PUNCH && state != UNITSTATE::KICK && grounded) {
        if (length == 0) return;
        if (stopUpdatingAttackNumberInCaseOfReady) {
        } else if (InComboWindow() && !continueKickCombo && attackNum < length - 1) {
            ++attackNum;
        } else {
            attackNum = 0;
        }
        stopUpdatingAttackNumberInCaseOfReady = false;
        if (attackNum >= 0 && attackNum < length) doAttack(KickCombo[attackNum], UNITSTATE::KICK, "Kick", false);
    } else if (action == "Kick" && state == UNITSTATE::KICK && !continueKickCombo && grounded &&
               attackNum < length - 1) {
        continuePunchCombo = false;
        // Ready plays this stored kick itself through doAttack, without going through the input
        // path again.
        continueKickCombo = true;
    }
}

// Every unarmed blow passes through here. Once accepted, it starts the animation, sets the state
// and records the blow in lastAttack, which OverlapAttackBox and DeliverBlow read later for the
// size of the box and the damage.
void PlayerCombat::doAttack(const DamageObject& blow, UNITSTATE state, const std::string& inputAction,
                            bool isDoAttackFromCombo) {
    if (blow.isGroundAttack()) {
        // Three ground blows in a row are allowed and the fourth is refused before the animation
        // or state is touched. Only a blow not marked as a ground attack sets the count back to 0.
        if (++numberOfGroundAttacks > 3) return;
    } else {
        numberOfGroundAttacks = 0;
    }
    // An attack whose trigger is empty is not performed.
    if (blow.animTrigger().empty()) return;
    if (animator) {
        animator->SetAnimatorBool("isDoAttackFromCombo", isDoAttackFromCombo);
        animator->SetAnimatorTrigger(blow.animTrigger());
        animator->SetAnimatorFloat("PunchIndex", blow.animTriggerIndex());
    }
    SetState(state);
    lastAttack = blow;
    hasLastAttack = true;
    // Written to the copy, so the configured blow keeps its own inflictor field unchanged.
    lastAttack.inflictor = gameObject();
    lastAttackTime = engine::Time::time();
    lastAttackInput = inputAction;
    TurnToTarget(currentTarget.get());
    if (blow.selfForwardForce() > 0 && animator) animator->AddForce(blow.selfForwardForce());
    Report(std::string(InputName(state)) + " started",
           {{"trigger", blow.animTrigger()}, {"attackNum", attackNum}, {"fromCombo", isDoAttackFromCombo}});
}

void PlayerCombat::Ready() {
    // With comboContinueOnHit set, a chain goes on only if targetHit is up: a miss throws away the
    // stored press and resets the time the combo window is measured from.
    if (comboContinueOnHit && !targetHit) {
        continuePunchCombo = false;
        continueKickCombo = false;
        lastAttackTime = 0;
    }
    if (continuePunchCombo) {
        continuePunchCombo = false;
        continueKickCombo = false;
        if (currentCombatComboListIndex >= 0 && currentCombatComboListIndex < static_cast<int>(PunchCombos.size())) {
            currentCombo = PunchCombos[currentCombatComboListIndex];
            PunchCombo = currentCombo.hitsList;
        }
        const int length = static_cast<int>(PunchCombo.size());
        if (attackNum < length - 1) {
            ++attackNum;
        } else {
            attackNum = 0;
            updateCurrentCombo = true;
        }
        if (attackNum >= 0 && attackNum < length && !PunchCombo[attackNum].animTrigger().empty()) {
            // The stored punch is replayed as a new press, so the target search and approach run
            // again for each hit. Idle has to be set first because Punch begins a new hit only
            // outside the punch state, and the flag keeps it from counting attackNum a second
            // time.
            stopUpdatingAttackNumberInCaseOfReady = true;
            SetState(UNITSTATE::IDLE);
            OnPreInputEvent("Punch", 0);
        }
    } else if (continueKickCombo) {
        continuePunchCombo = false;
        continueKickCombo = false;
        const int length = static_cast<int>(KickCombo.size());
        // Moves to the next kick, or back to the first after the last: with three kicks, 1 becomes
        // 2 and 2 becomes 0.
        attackNum = attackNum < length - 1 ? attackNum + 1 : 0;
        if (attackNum >= 0 && attackNum < length && !KickCombo[attackNum].animTrigger().empty())
            doAttack(KickCombo[attackNum], UNITSTATE::KICK, "Kick", true);
    } else {
        // No press was stored, so the blow or hit reaction ends in idle, which also lets Update
        // apply a waiting combo change.
        SetState(UNITSTATE::IDLE);
    }
}

// Checks for contact on every frame instead of at a single moment, starting 0.1 s into the kick
// and ending as soon as the state is no longer the jump kick.
engine::Routine PlayerCombat::JumpKickInProgress() {
    if (animator) animator->SetAnimatorBool("JumpKickActive", true);
    std::vector<engine::Ref<engine::GameObject>> struck;
    co_await engine::WaitForSeconds(0.1f);
    while (State() == UNITSTATE::JUMPKICK) {
        const int n = OverlapAttackBox();
        for (int i = 0; i < n; ++i) {
            engine::GameObject* other = hitColliders[i]->gameObject();
            // Each object is handled once per kick; otherwise one that stays in the box would take
            // the damage again every frame.
            if (std::any_of(struck.begin(), struck.end(), [&](const auto& g) { return g.get() == other; })) continue;
            struck.emplace_back(other);
            if (other->GetComponent<IDamagable<DamageObject>>()) DeliverBlow(other);
        }
        co_await engine::NextFrame();
    }
}

// The box sits in front of the player at the height given by the last blow. At the origin facing
// +z, with height 1, distance 1, size 0.8 and hitZRange 2, the centre is (0, 1, 1) and the box
// reaches from z 0 to z 2. Only the first entries of hitColliders, as many as the returned count,
// are valid.
int PlayerCombat::OverlapAttackBox() {
    engine::Transform* t = transform();
    const engine::Vector3 centre =
        t->position() + engine::Vec3::up * lastAttack.collHeight() + t->forward() * lastAttack.collDistance();
    // The box keeps the world's axes; it is not turned with the player.
    const engine::Vector3 half(lastAttack.CollSize() / 2.f, lastAttack.CollSize() / 2.f, hitZRange / 2.f);
    hitColliders.fill(nullptr);
    hitColliderCount = engine::Physics::OverlapBoxNonAlloc(centre, half, hitColliders, engine::Quaternion(1, 0, 0, 0),
                                                           HitLayerMask, engine::QueryTriggerInteraction::Ignore);
    return hitColliderCount;
}

void PlayerCombat::DeliverBlow(engine::GameObject* other) {
    // A body tagged "Enemy" that carries a character brain takes the blow through the brain's
    // blow hit (the finishing blow); anything else through its own hit interface.
    ICharacterBrain* brain = other->CompareTag("Enemy") ? other->GetComponent<ICharacterBrain>() : nullptr;
    if (brain)
        brain->Hit(lastAttack, true);
    else if (auto* target = other->GetComponent<IDamagable<DamageObject>>())
        target->Hit(lastAttack, true);
    PlayerReport::NoteAbout("blow landed", other,
                            {{"attack", lastAttack.animTrigger()}, {"damage", lastAttack.damage()},
                             {"by", lastAttackInput}});
}

void PlayerCombat::CheckForHit() {
    const int n = OverlapAttackBox();
    for (int i = 0; i < n; ++i) {
        engine::Collider* c = hitColliders[i];
        // Colliders without a rigidbody are passed over, and the blow goes to the object that
        // holds the body, so a collider on a child still strikes its owner.
        if (!c->attachedRigidbody()) continue;
        engine::GameObject* other = c->attachedRigidbody()->gameObject();
        if (other == gameObject() || !other->GetComponent<IDamagable<DamageObject>>()) continue;
        DeliverBlow(other);
        targetHit = true;
    }
    if (n == 0) targetHit = false;
    // Called after the loop, so a swing through several enemies reports to the weapon once per
    // check.
    if (lastAttackInput == "WeaponAttack" && targetHit && currentWeapon) currentWeapon->onHitSomething();
}

// ---------------------------------------------------------------- defence

void PlayerCombat::Defend(bool defend) {
    const UNITSTATE state = State();
    // Outside DefendStates the key changes nothing, not even the animator's flag.
    if (!InList(DefendStates, state)) return;
    if (animator) animator->SetAnimatorBool("Defend", defend);
    if (!defend) {
        // Only a raised block is taken back to idle. Other states pass through here every frame
        // with the key up and must not be cut short.
        if (state == UNITSTATE::DEFEND) SetState(UNITSTATE::IDLE);
        return;
    }
    TurnToTarget(currentTarget.get());
    // Repeated on each frame of the block, so the body is held still for as long as the key is
    // down.
    StopBody();
    SetState(UNITSTATE::DEFEND);
    // Compares with the state from before the change, so the report is written when the block goes
    // up and not on every frame.
    if (state != UNITSTATE::DEFEND) Report("block raised");
    if (animator) animator->SetAnimatorBool("Run", false);
}

// The angle is measured in three dimensions, so a height difference counts as well. A target at
// (0.1, 0, 1) from a player facing +z is about 5.7 degrees off and is faced; one at (0.3, 0, 1) is
// about 16.7 off and is not.
bool PlayerCombat::isFacingTarget(const engine::GameObject* g) const {
    if (!g) return false;
    const engine::Vector3 to = g->transform()->position() - transform()->position();
    // Two objects on the same spot have no direction between them; they count as facing.
    if (engine::SqrMagnitude(to) < 1e-12f) return true;
    const float cosine = glm::dot(engine::SafeNormalize(transform()->forward()), engine::SafeNormalize(to));
    // Rounding can push the cosine slightly past 1, where acos gives no number, hence the clamp.
    return std::acos(engine::Mathf::Clamp(cosine, -1.f, 1.f)) * engine::Mathf::Rad2Deg < kFacingAngle;
}

// The gap is measured from the previous hit, not the first. With a reset time of 2, hits at 10,
// 11.5 and 13 count 1, 2 and 3, and one at 16 starts again at 1.
void PlayerCombat::UpdateHitCounter() {
    const float now = engine::Time::time();
    if (now - LastHitTime < static_cast<float>(hitKnockDownResetTime))
        ++hitKnockDownCount;
    else
        hitKnockDownCount = 1;
    LastHitTime = now;
}

void PlayerCombat::DefendBlow(const DamageObject& d) {
    if (animator) animator->ShowDefendEffect();
    GlobalAudioPlayer::PlaySFXAtPosition(defenceHitSFX, transform()->position() + engine::Vec3::up);
    const bool facing = isFacingTarget(d.inflictor.get());
    // Either sign moves the player away from the attacker: backwards when facing, forwards when
    // the blow came from elsewhere.
    if (animator) animator->AddForce(facing ? -hitKnockBackForce : hitKnockBackForce);
    Report("blow blocked", {{"from", d.inflictor ? d.inflictor->name : std::string()}});
}

void PlayerCombat::Hit(const DamageObject& d, bool /*isDamageByPlayer*/) {
    const float now = engine::Time::time();
    // Blows that follow the last counted one within hitThreshold are dropped whole, with no damage
    // and no reaction.
    if (now < LastHitTime + hitThreshold || !InList(HitableStates, State())) return;
    // A recovery still waiting from an earlier hit would otherwise call Ready in the middle of the
    // new reaction; a delayed pick-up is called off as well.
    CancelPendingCalls();
    const bool facing = isFacingTarget(d.inflictor.get());
    // The block fails against a blow with DefenceOverride, and against one from outside the facing
    // cone unless blockAttacksFromBehind is set. A blocked blow leaves before the hit count and
    // health are touched.
    if (State() == UNITSTATE::DEFEND && !d.DefenceOverride() && (facing || blockAttacksFromBehind)) {
        DefendBlow(d);
        return;
    }
    if (animator) animator->SetAnimatorBool("Defend", false);
    UpdateHitCounter();
    LastHitTime = now;
    if (animator) animator->ShowHitEffect();
    PlayerCharacterScriptsContainer* p = Registry();
    if (HealthSystem* health = p ? p->healthSystem.get() : nullptr) {
        health->SubstractHealth(d.damage(), false);
        // The hit that takes the last health plays no flinch or fall and schedules no recovery.
        if (health->CurrentHp == 0) return;
    }
    const engine::Vector3 voiceAt = transform()->position() + engine::Vec3::up;
    const bool shooting = d.asset().isShootingModeDamage;
    // Enough hits in a row, being off the ground, or a blow marked as a knock-down each bring the
    // fall. Shooting damage gives a flinch instead, whatever the count.
    if (!shooting && (hitKnockDownCount >= knockdownHitCount || !isGrounded() || d.knockDown()) &&
        isActiveAndEnabled() && State() != UNITSTATE::KNOCKDOWN) {
        hitKnockDownCount = 0;
        // A sequence from an earlier fall may still be in its stand-up part; left running, it
        // would set idle in the middle of the new fall.
        if (knockDown_) StopCoroutine(knockDown_);
        knockDown_ = StartCoroutine(KnockDownSequence(d));
        GlobalAudioPlayer::PlaySFXAtPosition(d.hitSFX(), voiceAt);
        GlobalAudioPlayer::PlaySFXAtPosition(knockdownVoiceSFX, voiceAt);
        return;
    }
    if (animator) {
        animator->SetAnimatorTrigger("Hit");
        animator->SetAnimatorFloat("HitIndex", static_cast<float>(d.hitType()));
    }
    SetState(UNITSTATE::HIT);
    Report("blow taken", {{"count", hitKnockDownCount}, {"damage", d.damage()}});
    // The push is left out while the player is being steered, off the ground or hit by a shot.
    if (isGrounded() && !JoystickOffCentre(playerMovementComponent()) && !shooting && animator)
        animator->AddForce(facing ? -1.5f : 1.5f);
    GlobalAudioPlayer::PlaySFXAtPosition(d.hitSFX(), voiceAt);
    GlobalAudioPlayer::PlaySFXAtPosition(hitVoiceSFX, voiceAt);
    // Not a delayed call by name: "Ready" by name also reaches the animation hub beside us,
    // which would pass it on a second time.
    readyAfterHit_ = StartCoroutine(ReadyAfter(hitRecoveryTime));
}

engine::Routine PlayerCombat::ReadyAfter(float delay) {
    co_await engine::WaitForSeconds(delay);
    Ready();
}

// Two steps are needed: CancelInvoke covers calls delayed by name, such as the pick-up, while the
// recovery after a hit is a coroutine and is stopped by its handle.
void PlayerCombat::CancelPendingCalls() {
    CancelInvoke();
    if (readyAfterHit_) StopCoroutine(readyAfterHit_);
}

// Runs the whole fall: push off the ground, rise, drop, slide to a stop, lie, stand up, idle. The
// blow is taken by value because the caller's record may be gone once the coroutine has waited for
// the first time.
engine::Routine PlayerCombat::KnockDownSequence(DamageObject d) {
    engine::Ref<engine::GameObject> inflictor = d.inflictor;
    SetState(UNITSTATE::KNOCKDOWN);
    Report("player knocked down");
    if (animator) animator->StopAllCoroutines();
    co_await engine::WaitForFixedUpdate();
    // Without an attacker the fall is straight up from the player's own place.
    const engine::Vector3 from = inflictor ? inflictor->transform()->position() : transform()->position();
    if (inflictor) TurnToTarget(inflictor->transform());
    PlayerMovement* m = playerMovementComponent();
    if (m) m->CancelJump();
    if (animator) animator->SetAnimatorTrigger("KnockDown_Up");
    const float k = d.knockBackForce();
    // Up to ten physics steps of push, ending as soon as the player leaves the ground.
    for (int i = 0; i < 10 && isGrounded(); ++i) {
        const engine::Vector3 u = engine::SafeNormalize(from - transform()->position());
        // The direction points at the attacker and is negated to throw the player away. With the
        // attacker level on +x, a force of 3 and an up force of 5, the velocity is (-3, 5, 0).
        fixedVelocity = {-u.x * k, KnockdownUpForce - u.y * k, -u.z * k};
        updateVelocity = true;
        co_await engine::WaitForFixedUpdate();
    }
    // Both waits give up after a while: a body that cannot rise or never lands still stands up.
    float waited = 0;
    // Waits for the top of the arc, where vertical speed turns negative, before the falling
    // animation starts.
    while (rb && rb->velocity().y >= 0.f && waited < knockdownWaitTimeOut) {
        co_await engine::WaitForFixedUpdate();
        waited += engine::Time::fixedDeltaTime();
    }
    if (animator) animator->SetAnimatorTrigger("KnockDown_Down");
    waited = 0;
    while (!isGrounded() && waited < knockdownWaitTimeOut) {
        co_await engine::WaitForFixedUpdate();
        waited += engine::Time::fixedDeltaTime();
    }
    if (animator) {
        animator->SetAnimatorTrigger("KnockDown_End");
        animator->CamShake(0.3f);
        animator->ShowDustEffectLand();
    }
    GlobalAudioPlayer::PlaySFXAtPosition(dropSFX, transform()->position());
    Report("player fell");
    float t = 0;
    const engine::Vector3 start = rb ? rb->velocity() : engine::Vec3::zero;
    // Fades the landing speed to nothing over half a second, since t grows by 2 per second: a
    // sideways speed of -3 is down to -1.5 after a quarter second. The vertical part stays close
    // to the body's own speed.
    while (t < 1.f) {
        const float vy = rb ? rb->velocity().y : 0.f;
        const float g = engine::Physics::gravity().y;
        fixedVelocity = {engine::Mathf::Lerp(start.x, 0, t),
                         engine::Mathf::Lerp(vy + g * engine::Time::fixedDeltaTime(), vy, t),
                         engine::Mathf::Lerp(start.z, 0, t)};
        updateVelocity = true;
        t += engine::Time::deltaTime() * 2.f;
        co_await engine::NextFrame();
    }
    StopBody();
    co_await engine::WaitForSeconds(KnockdownTimeout);
    if (animator) animator->SetAnimatorTrigger("StandUp");
    SetState(UNITSTATE::STANDUP);
    Report("player stood up");
    // Idle waits for the standing-up time, so Ready's usual return to idle is not needed after a
    // fall.
    co_await engine::WaitForSeconds(KnockdownStandUpTime);
    SetState(UNITSTATE::IDLE);
    Report("player recovered");
}

void PlayerCombat::Death() {
    // The flag makes repeated calls harmless and also closes both input gates.
    if (isDead) return;
    isDead = true;
    // Ends approaches, falls and waiting weapon breaks together. It comes before StopBody so that
    // none of them can write a new velocity or state afterwards.
    StopAllCoroutines();
    if (animator) animator->StopAllCoroutines();
    CancelPendingCalls();
    StopBody();
    GlobalAudioPlayer::PlaySFXAtPosition(deathVoiceSFX, transform()->position() + engine::Vec3::up);
    if (animator) animator->SetAnimatorBool("Death", true);
    EnemyManager::PlayerHasDied();
}

// ---------------------------------------------------------------- hand weapons

void PlayerCombat::ItemOutOfRange(engine::GameObject* item) {
    // Leaving one item must not clear another that has come into range since, hence the
    // comparison.
    if (itemInRange.get() == item) itemInRange = nullptr;
}

void PlayerCombat::PickUpItem() {
    if (itemInRange && isGrounded() && !currentWeapon) interactWithItem();
}

void PlayerCombat::interactWithItem() {
    if (!itemInRange) return;
    if (animator) animator->SetAnimatorTrigger("Pickup");
    SetState(UNITSTATE::PICKUPITEM);
    StopBody();
    // The delay lets the pick-up animation begin. A hit or death in the meantime cancels the call
    // through CancelPendingCalls.
    Invoke("pickupItem", 0.2f);
}

void PlayerCombat::pickupItem() {
    // Tested again because the item can go out of range during the delay.
    if (!itemInRange) return;
    if (auto* pickup = itemInRange->GetComponent<WeaponPickup>()) pickup->OnPickup(gameObject());
}

void PlayerCombat::equipWeapon(const Weapon& weapon) {
    // The copy owns its damage record: wear and the break sound stay with the player's weapon.
    auto copy = std::make_shared<Weapon>(weapon);
    // The copied record could still refer to the source's hand object; clearing it leaves the
    // field empty when there is no hand prefab.
    copy->handObject = nullptr;
    copy->damageObject.inflictor = gameObject();
    if (copy->playerHandPrefab.IsSet()) {
        engine::Transform* bone = weaponBone();
        // Without a weapon bone the object is created at the player's position with no parent.
        engine::Vector3 at = bone ? bone->position() : transform()->position();
        copy->handObject = engine::Assets::Instantiate(copy->playerHandPrefab.name, at, transform()->rotation(), bone);
    }
    currentWeapon = copy;
    Report("weapon equipped", {{"weapon", copy->weaponName}, {"uses", copy->timesToUse}});
}

void PlayerCombat::UnEquipWeapon() {
    if (!currentWeapon) return;
    if (engine::GameObject* hand = currentWeapon->handObject.get()) {
        // Freed from the hand and given a collider and a body, the object falls as a loose prop
        // for five seconds before it is destroyed.
        hand->transform()->SetParent(nullptr);
        hand->AddComponent<engine::BoxCollider>();
        hand->AddComponent<engine::Rigidbody>();
        engine::Destroy(hand, 5.f);
    } else {
        engine::Log::Warning(this, "UnEquipWeapon: the weapon has no object in the hand to drop");
    }
    Report("weapon dropped", {{"weapon", currentWeapon->weaponName}});
    currentWeapon = nullptr;
}

void PlayerCombat::UseWeapon() {
    if (isGrounded() && currentWeapon) useCurrentWeapon();
}

void PlayerCombat::useCurrentWeapon() {
    // A second owner keeps the weapon's record alive through this method even if currentWeapon is
    // replaced.
    std::shared_ptr<Weapon> weapon = currentWeapon;
    if (!weapon) return;
    SetState(UNITSTATE::USEWEAPON);
    // With no target the player turns to where the camera looks, so the swing follows the view.
    if (currentTarget)
        TurnToTarget(currentTarget.get());
    else if (PlayerAdvanceController* mode = Mode())
        mode->TurnTowardsCameraDirection(true, 10.f);
    StopBody();
    // CheckForHit compares against this exact text to decide whether a hit counts as one made with
    // the weapon.
    lastAttackInput = "WeaponAttack";
    lastAttackTime = engine::Time::time();
    weapon->damageObject.inflictor = gameObject();
    lastAttack = weapon->damageObject;
    hasLastAttack = true;
    if (!lastAttack.animTrigger().empty() && animator) animator->SetAnimatorTrigger(lastAttack.animTrigger());
    if (!weapon->useSound.empty()) GlobalAudioPlayer::PlaySFX(weapon->useSound);
    if (weapon->degenerateType == DEGENERATETYPE::DEGENERATEONUSE) {
        weapon->useWeapon();
        // The count is read after useWeapon has run. The break waits for the length of the swing,
        // so the weapon stays in the hand until the blow is over.
        if (weapon->timesToUse == 0) StartCoroutine(destroyCurrentWeapon(lastAttack.duration(), weapon));
    } else if (weapon->timesToUse == 1) {
        StartCoroutine(destroyCurrentWeapon(lastAttack.duration(), weapon));
    }
    Report("weapon swung", {{"weapon", weapon->weaponName}, {"uses", weapon->timesToUse}});
}

// Holds its own share of the weapon across the wait. If the weapon was dropped or replaced by
// then, currentWeapon no longer matches and nothing is broken.
engine::Routine PlayerCombat::destroyCurrentWeapon(float delay, std::shared_ptr<Weapon> breaking) {
    co_await engine::WaitForSeconds(delay);
    // Only the weapon that wore out breaks; one picked up meanwhile is left alone.
    if (!breaking || currentWeapon != breaking) co_return;
    if (breaking->degenerateType == DEGENERATETYPE::DEGENERATEONUSE && !breaking->breakSound.empty())
        GlobalAudioPlayer::PlaySFX(breaking->breakSound);
    // The remains go where the hand object is, so they are made before it goes.
    breaking->BreakWeapon();
    if (engine::GameObject* hand = breaking->handObject.get()) engine::Destroy(hand);
    currentWeapon = nullptr;
    Report("weapon broke", {{"weapon", breaking->weaponName}});
}
