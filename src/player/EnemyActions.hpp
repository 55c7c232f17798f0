#pragma once
// The fighting body of a non-player character: it moves the character through its physics
// body (toward or away from its target, sideways, to a waypoint), probes for walls and drops
// ahead of each step, plays attacks from its combos, delivers each blow through a hit box, and
// takes blows, shots and stealth finishes. The decisions live in EnemyAI, which derives from it.
//
// Every movement operation only records a velocity; the physics step applies it. The unit
// state lives here until the character brain keeps it.
#include "engine/Bounds.hpp"
#include "engine/Event.hpp"
#include "engine/Json.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "player/Combo.hpp"
#include "player/DamageObject.hpp"
#include "player/EnemyTactic.hpp"
#include "player/IDamagable.hpp"
#include "player/UnitState.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class CapsuleCollider;
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine
class AICharacterScriptsContainer;
class HealthSystem;
class ICharacterBrain;
class UnitAnimator;

class EnemyActions : public engine::Component, public IDamagable<DamageObject> {
    SKY_COMPONENT(EnemyActions, engine::Component)
public:
    // ---- settings (designer defaults)
    engine::Ref<engine::GameObject> target;
    int32_t currentCombatComboListIndex = 0;
    std::vector<Combo> PunchCombos;
    std::vector<Combo> WeaponCombos;
    bool combatWeaponAttackFlag = false;
    DamageObject currentShooterWeapon;
    bool PickRandomAttack = false;
    float hitZRange = 2.f;
    float defendChance = 0.f;
    float hitRecoveryTime = 0.4f;
    float standUpTime = 1.1f;
    bool canDefendDuringAttack = false;
    bool AttackPlayerAirborne = false;
    bool canHitEnemies = false;
    bool canHitDestroyableObjects = false;
    bool pickARandomName = false;
    // The names text itself, one name a line.
    std::string enemyNamesList;
    std::string enemyName;
    float attackRangeDistance = 1.4f;
    float closeRangeDistance = 2.f;
    float midRangeDistance = 3.f;
    float farRangeDistance = 4.5f;
    float RangeMarging = 1.f;
    float walkSpeed = 1.95f;
    float petrollingSpeed = 1.75f;
    float walkBackwardSpeed = 1.2f;
    float sightDistance = 10.f;
    float defaultSightDistance = 10.f;
    float comboAttackInterval = 6.f;
    float rotationSpeed = 15.f;
    float lookaheadDistance = 0.f;
    bool ignoreCliffs = false;
    float KnockdownTimeout = 0.f;
    float KnockdownUpForce = 5.f;
    float KnockbackForce = 4.f;
    uint32_t HitLayerMask = 0;
    uint32_t CollisionLayer = 1;
    bool randomizeValues = true;

    // ---- state lists
    std::vector<UNITSTATE> NoMovementStates{UNITSTATE::DEATH,     UNITSTATE::ATTACK,
                                            UNITSTATE::DEFEND,    UNITSTATE::GROUNDHIT,
                                            UNITSTATE::HIT,       UNITSTATE::IDLE,
                                            UNITSTATE::KNOCKDOWNGROUNDED, UNITSTATE::STANDUP,
                                            UNITSTATE::BumpedIntoCharacter};
    std::vector<UNITSTATE> StopEntireMove{UNITSTATE::DEATH, UNITSTATE::KNOCKDOWN, UNITSTATE::KNOCKDOWNGROUNDED};
    std::vector<UNITSTATE> HitableStates{UNITSTATE::ATTACK, UNITSTATE::HIT,     UNITSTATE::IDLE,
                                         UNITSTATE::KICK,   UNITSTATE::PUNCH,   UNITSTATE::STANDUP,
                                         UNITSTATE::WALK,   UNITSTATE::RUN,     UNITSTATE::KNOCKDOWNGROUNDED,
                                         UNITSTATE::BumpedIntoCharacter};
    // States in which the enemy does not fight: the player's movement stops locking on.
    std::vector<UNITSTATE> NoTacticsStates{UNITSTATE::KNOCKDOWNGROUNDED, UNITSTATE::KNOCKDOWN};
    std::vector<UNITSTATE> defendableStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::DEFEND};

    // ---- run-time state
    UNITSTATE enemyState = UNITSTATE::IDLE;
    RANGE range = RANGE::ATTACKRANGE;
    // Written by the attack-slot manager.
    ENEMYTACTIC enemyTactic = ENEMYTACTIC::ENGAGE;
    bool targetSpotted = false;
    bool cliffSpotted = false;
    bool wallspotted = false;
    bool isGrounded = false;
    bool isDead = false;
    // The blow under way; its hit box and damage are used by CheckForHit.
    DamageObject lastAttack;
    float lastAttackTime = 0.f;
    bool canHitNow = true;
    engine::Vector3 moveDirection{0, 0, 0};
    float distance = 0.f;
    engine::Vector3 distanceToTarget{0, 0, 0};
    engine::Vector3 fixedVelocity{0, 0, 0};
    bool updateVelocity = false;
    float waitOnWayPointBeforeMovingToNext = 0.f;
    bool isWanderingBeforeNextAttack = false;
    float lastWanderActionTimeInAttack = 0.f;
    float timeSinceMovingBack = 0.f;
    float timeSinceMovingHorizontal = 0.f;
    std::array<engine::Collider*, 10> hitCollidersWalls{};
    int collidersHitting = 0;
    engine::Vector3 Offset{0, 0, 0};
    engine::Vector3 boxPosition{0, 0, 0};
    bool stopWallSpotting = false;
    bool isStealthCallBackReceived = false;

    // Raised with the enemy's object when it is destroyed as a unit (the waves listen).
    static engine::Event<engine::GameObject*>& OnUnitDestroy();

    // ---- parts of the character (its registry, else its own object), looked up once
    UnitAnimator* animator();
    engine::Rigidbody* rb();
    engine::CapsuleCollider* capsule();
    HealthSystem* health();
    ICharacterBrain* brain();
    // The distance meter's reading; without a meter, the planar distance to the player.
    float distanceFromPlayer() const;
    Combo* currentCombo();
    Combo* currentWeaponCombo();

    // Lying (knocked down, on the ground) or dead: not a target to fight.
    bool IsDownOrDead() const;
    bool Fights() const;

    // ---- movement
    void OnFixedUpdate();
    void SetSightDistance(float value, bool forceOverride);
    void Move(const engine::Vector3& direction, float speed);
    void StandStill();
    void MoveForward(float overridedWalkSpeed = -1.f);
    void MoveBack();
    void MoveLeft();
    void MoveRight();
    void WalkTo(float proximityRange, float movementMargin);
    void WalkToWayPoint(engine::Transform* waypoint, float proximityRange);
    void TurnToTargetDirection(const engine::Transform* t, bool doForcefully);
    void TurnToTargetDirection(const engine::Vector3& direction, bool doForcefully);
    bool WallSpotted();
    bool PitfallSpotted();
    bool IsGrounded();
    // Some active collider of this enemy's own hierarchy is on its CollisionLayer (the probes
    // would find it). Walked once and kept while no object anywhere changes its children,
    // components, active or enabled state or layer.
    bool OwnCollidersOnGround();
    void SetAnimatorValues();
    void SetVelocity(const engine::Vector3& velocity);

    // ---- attacks
    void ATTACK();
    void Shoot();
    // The hit box of the blow (clip event "Check4Hit"): a world-axis box in front, every
    // damageable thing in it but this enemy takes `lastAttack`, never as the player's.
    virtual void CheckForHit();
    virtual void Ready();
    void ReadyToShoot();
    void Defend();
    engine::Routine WanderingBeforeNextAttack();
    engine::Routine WanderingBeforeNextShoot();
    void DestroyUnit();

    // ---- set-up
    void OnStart();
    void SetRandomValues();

    // ---- hit reactions, knock-down, stealth finish
    void Hit(const DamageObject& d, bool isDamageByPlayer) override;
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const std::string& hitSFX,
             int hitTypeReaction, const engine::Vector3& pointOfHit, bool doKnockBack);
    void StealthHit(const DamageObject& d, bool isDamageByPlayer);
    virtual void StealthDeathCallBack();
    void Evade();
    void ShowHitEffectAtPosition(const engine::Vector3& pos);
    engine::Routine KnockDownSequence(DamageObject d);
    engine::Routine GroundHit(float recoveryTime);
    engine::Routine StartStealth();

protected:
    static bool In(const std::vector<UNITSTATE>& list, UNITSTATE s);
    // Cancels delayed calls and routines of this enemy and of its animation hub.
    void CancelEverything();
    void ReadyAfter(float delay);
    void Note(const std::string& what, const engine::Json& extra = {});
    void SetTrigger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    engine::Routine Wandering(float strafeLimit);
    engine::Routine ReadyAfterRoutine(float delay);

    // The designer's values before any jitter, kept from the first set-up so a reused
    // character is jittered afresh instead of compounding.
    struct BaseValues {
        float attackRangeDistance, closeRangeDistance, midRangeDistance, farRangeDistance;
        float walkSpeed, walkBackwardSpeed, KnockdownTimeout, KnockdownUpForce, KnockbackForce;
        uint32_t HitLayerMask;
    };
    bool baseKept_ = false;
    // The refusal of a missing or empty combo is logged once per set-up, not every frame.
    bool comboRefused_ = false;
    BaseValues base_{};
    void KeepBaseValues();

    // The ground probe's colliders, kept for the wall and drop probes of the same decision
    // step: on open ground these need no search of their own. Live only while the decision
    // step runs (nothing else moves then) and nothing but this enemy's own turn has moved.
    bool groundProbeLive_ = false;

private:
    std::array<engine::Collider*, 8> groundHits_{};
    int groundHitCount_ = 0;
    // Their world boxes, worked out once a step when first needed.
    std::array<engine::Bounds, 8> groundHitBounds_{};
    bool groundHitBoundsKnown_ = false;
    const std::array<engine::Bounds, 8>& GroundHitBounds();
    // The last box among them whose bounds were worked out (the floor under a walking enemy),
    // kept across probes while its pose, size, centre and the hierarchies everywhere stay.
    struct KeptBox {
        const engine::Collider* collider = nullptr;
        uint64_t structure = 0, pose = 0;
        engine::Vector3 size{0, 0, 0}, center{0, 0, 0};
        engine::Bounds bounds;
    };
    KeptBox keptBox_;
    engine::Bounds BoundsOf(const engine::Collider* c);
    engine::Vector3 groundTop_{0, 0, 0}, groundBottom_{0, 0, 0};
    float groundRadius_ = 0.f;
    uint64_t groundEpoch_ = 0;
    // The last forced turn: its direction and the pose epoch after it. The approach and the walk
    // both face the target each frame; the second would write the same rotation again.
    engine::Vector3 forcedTurnDirection_{0, 0, 0};
    uint64_t forcedTurnEpoch_ = 0;
    bool forcedTurnLive_ = false;
    // This enemy turned since the probe; whether its own colliders count as ground (-1: not
    // asked), kept across probes while the hierarchies and layers everywhere stay as they were.
    bool turnedSinceGroundProbe_ = false;
    int ownCollidersOnGround_ = -1;
    struct OwnCollidersKey {
        uint64_t structure = 0, layers = 0;
        uint32_t mask = 0;
        bool operator==(const OwnCollidersKey&) const = default;
    };
    OwnCollidersKey ownCollidersKey_;
    // The kept colliders answer for the world now: same moves, full buffer, own colliders apart.
    bool GroundHitsHold();
    // Answers the wall probe from the kept colliders when its sphere lies inside the ground
    // capsule and none of them comes near it; false when the search must run.
    bool WallClearByGroundHits();
    // Answers the drop probe when a kept collider certainly lies under the ray.
    bool FloorUnderRayByGroundHits(const engine::Vector3& from);
    bool partsLooked_ = false;
    engine::Ref<AICharacterScriptsContainer> registry_;
    engine::Ref<UnitAnimator> animator_;
    engine::Ref<engine::Rigidbody> rb_;
    engine::Ref<engine::CapsuleCollider> capsule_;
    engine::Ref<HealthSystem> health_;
    // The brain, while its component lives.
    engine::Ref<engine::Component> brainPart_;
    ICharacterBrain* brain_ = nullptr;
    void LookUpParts();
    // Acceptance test of a melee blow and of a stealth finish.
    bool Accepts(const DamageObject& d) const;
    // Steps shared by the melee hit and the stealth finish: cancel, evade, sound and effect.
    // False when the blow was evaded.
    bool TakeBlow(const DamageObject& d);
    void HitReaction(engine::GameObject* inflictor, float hitIndex, float recovery);
};
