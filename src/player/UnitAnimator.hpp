#pragma once
// The animation hub of a character: game code writes animation parameters through it,
// and clip events land on it by name and go on to the player's controllers (through the
// player registry) or to the character's enemy behaviour. It also owns the small effects
// clips and code ask for: pushes, pooled effects, a renderer blink, camera shake and
// spawning a projectile from the hand.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class Renderer;
class Rigidbody;
}  // namespace engine

class EnemyAI;
class PlayerCharacterScriptsContainer;

class UnitAnimator : public engine::Component {
    SKY_COMPONENT(UnitAnimator, engine::Component)
public:
    engine::Ref<engine::Animator> animator;
    bool isplayer = false;
    engine::Ref<EnemyAI> _enemyAI;
    engine::Ref<engine::Rigidbody> _rb;
    std::vector<engine::Ref<engine::Renderer>> CharRenderers;

    // Cached look-ups: the enemy behaviour on this object or its ancestors (inactive
    // ones included), the body on this object or its ancestors, the player registry.
    EnemyAI* enemyAI();
    engine::Rigidbody* rb();
    static PlayerCharacterScriptsContainer* PCSCInstance();

    // Parameter writers.
    void SetAnimatorTrigger(std::string_view triggerName);
    void SetAnimatorBool(std::string_view name, bool state);
    void SetAnimatorFloat(std::string_view name, float value);
    // By the name's hash (Animator::StringToHash), for parameters set every frame.
    void SetAnimatorFloat(int nameHash, float value);
    void SetAnimatorInt(std::string_view name, int value);

    // Clip events (and calls from code).
    void Check4Hit();
    void Ready();
    void StartRootMotion();
    void StopRootMotion();
    void EnemyRagdollAfterStealthAttack();
    void SpawnWeb();
    void StopWallClimbing();
    void ClimbToTop();
    engine::RoutineHandle AddForceClimbing(float force);
    engine::GameObject* SpawnProjectile(const std::string& name);
    void PlaySFX(const std::string& sfxName);
    void PlayStepVoice();
    void CamShake(float intensity);
    void ShowHitEffect();
    void ShowDefendEffect();
    void ShowDustEffectLand();
    void ShowDustEffectJump();
    // A push along the facing that eases within an eighth of a second to the body's own
    // vertical speed; the whole velocity is replaced on each physics step.
    engine::RoutineHandle AddForce(float force);
    // Blinks every renderer below the hub for two seconds, faster towards the end.
    engine::RoutineHandle FlickerCoroutine(float delayBeforeStart);

    void Awake() override;

private:
    engine::Animator* GetAnimator();
    // The push curve: starts at `force`, eases to the body's vertical speed.
    static float PushSpeed(float force, float verticalSpeed, float t);
    engine::Routine AddForceRoutine(float force);
    engine::Routine AddForceClimbingRoutine(float force);
    engine::Routine FlickerRoutine(float delayBeforeStart);
    // A random id of the effect service's list, spawned from the pool `height` above the character.
    void ShowPooledEffect(const char* operation, const std::vector<int>& (*ids)(), float height);
};
