#pragma once
// The brain of every non-player human of the city: pedestrians, gangsters, guards and police on
// foot. Its behaviour decides which of the character's components run (walking, the fighting
// body, the guns, the culling, the driver's seat); its senses wake on hits and alerts, so
// pedestrians run and fighters turn on the attacker; it is the entry for gunfire, blasts and
// blows; and it runs the death: loot, alerting the others, slow motion, ragdoll push, the kill
// report and the removal of the body. Every part is found through the character's registry.
#include "core/base/EnumsClass.hpp"
#include "engine/Json.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "player/DamageObject.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/UnitState.hpp"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace engine {
class Collider;
class Collision;
class Rigidbody;
class Transform;
}  // namespace engine
class AICharacterScriptsContainer;
class EnemyAI;
class HealthSystem;

class AIAdvanceController : public engine::Component, public ICharacterBrain {
    SKY_COMPONENT(AIAdvanceController, engine::Component)
public:
    AIIdentity defaultAIIdentity = AIIdentity::Public;
    AIIdentity currentAIIdentity = AIIdentity::Public;
    // The unit state of a character without a fighting body; with one, the body keeps it and
    // EnemyState()/SetEnemyState() go there (this field then mirrors the last write).
    UNITSTATE enemyState = UNITSTATE::IDLE;
    // Read as a field; change it with SetCurrentAIBehavior so that it is applied.
    AIBehavior currentAIBehavior = AIBehavior::Wandering;
    bool applyCurrentAIBehaviorTemp = false;
    engine::Vector3 minBoundsPoint{0, 0, 0};
    engine::Vector3 maxBoundsPoint{0, 0, 0};
    float boundsSize = -std::numeric_limits<float>::infinity();
    engine::Vector3 randomPoint{0, 0, 0};
    engine::Vector3 destinationPosition{0, 0, 0};
    bool doDebug = false;
    bool isInitialized = false;
    bool chooseCharacterStyleRandom = false;
    int characterStyle = 0;
    bool awakeAISensesOnStart = false;
    std::vector<UNITSTATE> BumpedStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::RUN};
    float maxWaitTimeBetweenCollision = 3.f;
    float lastCollisionTime = 0.f;
    float lastAISensesAwake = 0.f;
    bool canShoot = false;
    // Room for every walkway node in reach: with fewer slots the physics hands back some of them
    // in its own order, and the "nearest" group depends on what else stands in the world.
    std::array<engine::Collider*, 128> aiPedestrianNodes{};
    std::array<engine::Collider*, 10> collidersToAlert{};
    bool isSelfHit = false;
    int chancesToSpawnWithGadget = 50;
    bool layerWeightSetted = false;
    bool isDead = false;
    int OnDeathKillCountToAdd = 1;
    bool isDeathByStealthAttack = false;
    AIBehavior lastAiBehaviorBeforeRagdoll = AIBehavior::Wandering;
    std::vector<engine::Ref<engine::Rigidbody>> Rigidbodys;
    std::vector<engine::Ref<engine::Collider>> Colliders;

    // Seconds a temporary ragdoll lasts before the character gets up.
    static constexpr float kRagdollRecovery = 10.f;

    // ---- parts and shared settings
    AICharacterScriptsContainer* registry();
    // The registry's health, else the one on the character's own object.
    HealthSystem* health();
    engine::Transform* rootTransformForRagdoll();
    float distanceToAlertOthers() const;
    // The character's animation layer count, taken from the population manager.
    int totalNumberOfLayers() const override;
    UNITSTATE EnemyState();
    void SetEnemyState(UNITSTATE state);

    // ---- behaviour
    // Stored at once; applied now while the component runs, else on its next frame. Ignored
    // while the character is dead: only Init brings it back.
    void SetCurrentAIBehavior(AIBehavior behavior);
    void ApplyCurrentAIBehavior();
    void Init();
    void SetBehaviorToWandering();
    void SetRigidbodyConstraints();
    void ReInitializeAfterDeath();
    void AnimationLayerSetter();

    // ---- senses
    void AwakeSenses(bool ifHitItSElf, engine::GameObject* target);
    void AwakeSensesToShooting(engine::GameObject* target);
    void AwakeSensesToCombat(engine::GameObject* target);
    void AwakeSensesToRunAway();
    void AlertNearbyEnemies(float range, uint32_t layerMask);
    void Find_Assign_NearestWayPointGroup();

    // ---- hits and death
    void Hit(const DamageObject& lastAttack, bool isDamageByPlayer) override;
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false) override;
    void Hit(float resetTime, engine::GameObject* target);
    void Death(bool isDeathByPlayer);
    void BumpedIntoCharacter(engine::Transform* target, int hitIndexBumped) override;
    void DisableRagdollComplete(bool active) override;
    bool BrainEnabled() const override { return enabled(); }
    AIIdentity DefaultAIIdentity() const override { return defaultAIIdentity; }
    AIBehavior CurrentAIBehavior() const override { return currentAIBehavior; }
    bool CanShoot() const override { return canShoot; }
    void SetDeathByStealthAttack(bool byStealth) override { isDeathByStealthAttack = byStealth; }
    void InitAfterRagdoll();
    void PreDeathRagdollOnCarDestruction();
    // Ragdoll bodies dynamic and colliders on (true), or the reverse.
    void DisableRagdoll(bool active);

    // ---- designer hooks
    // A uniformly random point inside the current environment's bounds, which it copies (zero
    // without a game state). Kept as randomPoint.
    engine::Vector3 GetRandomTargetPoint();
    void PlaceOnNavMesh(int navMeshAreaMask);
    void TurnToTargetDirection(const engine::Vector3& direction, bool doForcefully, float turnSpeed);
    void TurnToTargetDirection(const engine::Transform* target, bool doForcefully, float turnSpeed);
    void AirFireDetected() {}
    void NearbyDeathDetected() {}
    void PrintMessages(const std::string& message);

    // The gadget roll: a gadget when the chance is not 0 and the roll is a multiple of
    // 100 / chance (integer division).
    static bool RollsGadget(int chance, int roll);

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<AICharacterScriptsContainer> registry_;
    bool registryLooked_ = false;
    bool ragdollGathered_ = false;
    void GatherRagdoll();
    EnemyAI* enemy();
    void SetSightDistance(float distance, bool force);
    void Note(const std::string& what, const engine::Json& extra = {});
    void DropLoot();
    // The floating "-damage" text above the character, in white.
    void ShowDamage(int damage);
    void PushPelvis();
    engine::Routine RemoveAfterDeath();
};
