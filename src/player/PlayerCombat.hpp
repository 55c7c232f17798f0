#pragma once
// The player's close combat. Attacks: button presses become a punch chain taken from the
// punch combos, a kick chain, a running attack, ground attacks and the kick in the air; a
// target is picked first and run or dashed to when far; at the clip's hit frame a world-axis
// box in front hands the blow to every damageable thing inside. Defence: blocking while the
// defend button is held, taking blows (grace time, block test, hit reaction, knock-down on
// the third blow in quick succession), the knock-down routine, death, and the hand weapons.
#include "engine/Json.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "player/Combo.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"
#include "player/UnitState.hpp"
#include "player/Weapon.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

class EnemyAI;
class PlayerAdvanceController;
class PlayerCharacterScriptsContainer;
class PlayerMovement;
class TargetsController;
class UnitAnimator;
class UnitState;

class PlayerCombat : public engine::Component, public IDamagable<DamageObject> {
    SKY_COMPONENT(PlayerCombat, engine::Component)
public:
    // ---- attack settings
    std::vector<Combo> PunchCombos;
    std::vector<int32_t> currentlyUnlockCombos{0, 1};
    bool doUpdateComboRandomly = true;
    int32_t combatComboStartingListIndexInAnimator = 0;
    std::vector<DamageObject> KickCombo;
    DamageObject JumpKickData;
    DamageObject GroundPunchData;
    DamageObject GroundKickData;
    DamageObject RunningPunch;
    // Carried; nothing uses it.
    DamageObject RunningKick;
    bool comboContinueOnHit = true;
    bool resetComboChainOnChangeCombo = false;
    float hitZRange = 2.f;
    float GroundAttackDistance = 1.5f;
    float range = 10.f;
    float breakableRange = 10.f;
    float runningStartDistanceTowardsEnemy = 4.f;
    float timeDelayBeforeRunningAttack = 4.f;
    bool canSlashToAttack = false;
    float distanceToAttack = 1.8f;
    float distanceToLoseTempTargetSemiAutoMode = 5.f;
    float distanceToLoseTempTargetStrafeMode = 10.f;
    uint32_t targetLayer = 0;
    uint32_t breakableTargetLayer = 0;
    std::vector<UNITSTATE> AttackStates{UNITSTATE::IDLE,  UNITSTATE::WALK, UNITSTATE::RUN,   UNITSTATE::JUMPING,
                                        UNITSTATE::PUNCH, UNITSTATE::KICK, UNITSTATE::DEFEND};
    std::vector<UNITSTATE> MovementStates{UNITSTATE::IDLE,    UNITSTATE::WALK,     UNITSTATE::RUN, UNITSTATE::JUMPING,
                                          UNITSTATE::JUMPKICK, UNITSTATE::LAND, UNITSTATE::DEFEND};

    // ---- defence settings
    bool blockAttacksFromBehind = false;
    bool invulnerableDuringJump = false;
    float hitRecoveryTime = 0.4f;
    // Blows within this time after the last one are ignored.
    float hitThreshold = 0.2f;
    float hitKnockBackForce = 1.5f;
    int32_t knockdownHitCount = 3;
    int32_t hitKnockDownResetTime = 2;
    float KnockdownTimeout = 0.f;
    float KnockdownUpForce = 5.f;
    float KnockdownStandUpTime = 0.8f;
    // A knock-down whose rise or landing never comes ends its wait after this long.
    float knockdownWaitTimeOut = 3.f;
    std::string knockdownVoiceSFX;
    std::string hitVoiceSFX;
    std::string deathVoiceSFX;
    std::string defenceHitSFX;
    std::string dropSFX;
    std::vector<UNITSTATE> HitableStates{UNITSTATE::DEFEND, UNITSTATE::IDLE, UNITSTATE::THROW,
                                         UNITSTATE::WALK,   UNITSTATE::RUN,  UNITSTATE::BumpedIntoCharacter};
    std::vector<UNITSTATE> DefendStates{UNITSTATE::IDLE, UNITSTATE::DEFEND, UNITSTATE::WALK, UNITSTATE::RUN};

    // ---- run-time
    engine::Ref<UnitAnimator> animator;
    engine::Ref<UnitState> playerState;
    engine::Ref<engine::Rigidbody> rb;
    uint32_t HitLayerMask = 0;
    int32_t currentCombatComboListIndex = 0;
    Combo currentCombo;
    std::vector<DamageObject> PunchCombo;
    int32_t attackNum = -1;
    // The blow being performed (a copy of the chain's record, its inflictor the player).
    DamageObject lastAttack;
    bool hasLastAttack = false;
    float lastAttackTime = 0.f;
    std::string lastAttackInput;
    bool continuePunchCombo = false;
    bool continueKickCombo = false;
    bool stopUpdatingAttackNumberInCaseOfReady = false;
    bool updateCurrentCombo = false;
    float lastTimeComboChanged = 0.f;
    float lastRunningAttakTime = 0.f;
    int32_t numberOfGroundAttacks = 0;
    bool targetHit = false;
    std::array<engine::Collider*, 16> hitColliders{};
    int hitColliderCount = 0;
    engine::Ref<engine::Transform> currentTarget;
    engine::Vector3 directionToMoveTowards{0, 0, 0};
    float lastAttackButtonPressedTime = 1.f;
    int32_t hitKnockDownCount = 0;
    float LastHitTime = 0.f;
    bool isDead = false;
    engine::Vector3 fixedVelocity{0, 0, 0};
    bool updateVelocity = false;
    engine::Ref<engine::GameObject> itemInRange;
    // The hand weapon held, or none. Shared so a pending break can tell it is still the one.
    std::shared_ptr<Weapon> currentWeapon;

    // ---- attacks
    void OnPreInputEvent(const std::string& action, int buttonState);
    void OnPostInputEvent(const std::string& action);
    virtual void CheckForHit();
    virtual void Ready();
    void UpdateComboNumberFromInspector();
    float LastAttackTime() const { return lastAttackTime; }
    engine::Transform* weaponBone() const;
    bool isGrounded() const;
    PlayerMovement* playerMovementComponent();
    TargetsController* targetsControllers();
    bool NearbyEnemyDown();
    void UpdateCurrentComboNumber();
    void SetCurrentComboValues();

    // ---- defence
    void Hit(const DamageObject& d, bool isDamageByPlayer) override;
    void Defend(bool defend);
    void DefendBlow(const DamageObject& d);
    void UpdateHitCounter();
    bool isFacingTarget(const engine::GameObject* g) const;
    bool IsGrounded() const { return isGrounded(); }
    virtual void Death();
    void ItemInRange(engine::GameObject* item) { itemInRange = item; }
    void ItemOutOfRange(engine::GameObject* item);
    void PickUpItem();
    void interactWithItem();
    void pickupItem();
    void equipWeapon(const Weapon& weapon);
    void UnEquipWeapon();
    Weapon* GetCurrentWeapon() const { return currentWeapon.get(); }
    void UseWeapon();
    void useCurrentWeapon();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    PlayerCharacterScriptsContainer* Registry() const;
    PlayerAdvanceController* Mode() const;
    engine::Animator* Anim() const;
    UNITSTATE State() const;
    void SetState(UNITSTATE s);
    bool InList(const std::vector<UNITSTATE>& list, UNITSTATE s) const { return std::find(list.begin(), list.end(), s) != list.end(); }
    bool RunningToTarget() const;
    void TurnToTarget(engine::Transform* target);
    float SearchRadius() const;
    EnemyAI* TargetBrain() const;
    void CheckToRun(const std::string& action);
    void CheckToShoot(const std::string& action);
    void CheckToRun_BreakableTargets(const std::string& action);
    engine::Routine MoveTowardsTarget(engine::Ref<engine::Transform> target, std::string action);
    engine::Routine SlashTowardsTarget(engine::Ref<engine::Transform> target, std::string action);
    void RunningAttack(const std::string& action);
    void Punch(const std::string& action);
    void Kick(const std::string& action);
    bool InComboWindow() const;
    void doAttack(const DamageObject& blow, UNITSTATE state, const std::string& inputAction, bool isDoAttackFromCombo);
    engine::Routine JumpKickInProgress();
    // The box test of the blow under way into hitColliders.
    int OverlapAttackBox();
    // Hands the blow under way to the struck object.
    void DeliverBlow(engine::GameObject* other);
    void StopBody();
    engine::Routine KnockDownSequence(DamageObject d);
    engine::Routine destroyCurrentWeapon(float delay, std::shared_ptr<Weapon> breaking);
    void Report(const std::string& what, engine::Json detail = {});
    engine::Routine ReadyAfter(float delay);
    // The pending "Ready" after a hit reaction and the delayed pick-up.
    void CancelPendingCalls();

    engine::Ref<PlayerMovement> movement_;
    engine::Ref<TargetsController> targets_;
    engine::RoutineHandle knockDown_;
    engine::RoutineHandle readyAfterHit_;
};
