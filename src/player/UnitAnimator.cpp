/*
 * Passes calls that arrive at a character on to whoever handles them. Where both kinds of
 * character are served, isplayer picks the route: the player's controllers come from
 * PlayerCharacterScriptsContainer, an enemy's behaviour from the cached enemyAI look-up, and a
 * missing receiver makes the call do nothing. The pushes and the blink run as coroutines spread
 * over several frames, while effects, sounds and projectiles are started at once.
 */
#include "player/UnitAnimator.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CamShake.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Renderer.hpp"
#include "player/EnemyAI.hpp"
#include "player/Grappling.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerCombat.hpp"
#include "player/Projectile.hpp"
#include "player/ProjectileSpawnPos.hpp"
#include "player/WallClimbingController.hpp"
#include "weapons/OstrevoObjectPool.hpp"
#include "weapons/WeaponEffects.hpp"

#include <cmath>

using engine::Mathf::PI;

void UnitAnimator::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

engine::Animator* UnitAnimator::GetAnimator() {
    // A call can come before Awake, or Awake may have found nothing, so the look-up is repeated
    // until it succeeds.
    if (!animator) animator = GetComponent<engine::Animator>();
    if (!animator) engine::Log::WarningOnce("hub-noanimator:" + name(), "UnitAnimator on " + name() + " has no animator");
    return animator.get();
}

EnemyAI* UnitAnimator::enemyAI() {
    // Only a find is cached: while there is none, each call repeats both searches, own object
    // first.
    if (!_enemyAI) {
        EnemyAI* found = GetComponent<EnemyAI>();
        if (!found) found = GetComponentInParent<EnemyAI>(true);
        _enemyAI = found;
    }
    return _enemyAI.get();
}

engine::Rigidbody* UnitAnimator::rb() {
    if (!_rb) {
        engine::Rigidbody* found = GetComponent<engine::Rigidbody>();
        // Unlike enemyAI, this parent search does not ask for inactive objects.
        if (!found) found = GetComponentInParent<engine::Rigidbody>();
        _rb = found;
    }
    return _rb.get();
}

PlayerCharacterScriptsContainer* UnitAnimator::PCSCInstance() { return PlayerCharacterScriptsContainer::Instance(); }

// ---- parameter writers ----

void UnitAnimator::SetAnimatorTrigger(std::string_view triggerName) {
    if (auto* a = GetAnimator()) a->SetTrigger(triggerName);
}
void UnitAnimator::SetAnimatorBool(std::string_view n, bool state) {
    if (auto* a = GetAnimator()) a->SetBool(n, state);
}
void UnitAnimator::SetAnimatorFloat(std::string_view n, float value) {
    if (auto* a = GetAnimator()) a->SetFloat(n, value);
}
void UnitAnimator::SetAnimatorFloat(int nameHash, float value) {
    if (auto* a = GetAnimator()) a->SetFloat(nameHash, value);
}
void UnitAnimator::SetAnimatorInt(std::string_view n, int value) {
    if (auto* a = GetAnimator()) a->SetInteger(n, value);
}

// ---- clip events ----

void UnitAnimator::Check4Hit() {
    // The player branch returns even when nobody received the call, so a player never falls
    // through to the enemy look-up.
    if (isplayer) {
        if (auto* reg = PCSCInstance(); reg && reg->playerCombat) reg->playerCombat->CheckForHit();
        return;
    }
    if (auto* e = enemyAI()) e->CheckForHit();
}

// StateMachineFunctions calls this too, at a set point of an animator state or on leaving it.
void UnitAnimator::Ready() {
    if (isplayer) {
        if (auto* reg = PCSCInstance(); reg && reg->playerCombat) reg->playerCombat->Ready();
        return;
    }
    if (auto* e = enemyAI()) e->Ready();
}

void UnitAnimator::StartRootMotion() {
    if (isplayer) {
        // For the player the switch goes through the controller, the same path
        // WallClimbingController uses, and not straight to the Animator.
        if (auto* reg = PCSCInstance(); reg && reg->playerAdvanceController)
            reg->playerAdvanceController->SetApplyRootMotion(true);
        return;
    }
    if (auto* a = GetAnimator()) a->applyRootMotion = true;
}

void UnitAnimator::StopRootMotion() {
    if (isplayer) {
        if (auto* reg = PCSCInstance(); reg && reg->playerAdvanceController)
            reg->playerAdvanceController->SetApplyRootMotion(false);
        return;
    }
    if (auto* a = GetAnimator()) a->applyRootMotion = false;
}

void UnitAnimator::EnemyRagdollAfterStealthAttack() {
    if (isplayer) return;
    if (auto* e = enemyAI()) e->StealthDeathCallBack();
}

void UnitAnimator::SpawnWeb() {
    if (!isplayer) return;
    if (auto* reg = PCSCInstance(); reg && reg->grapplingComponent) reg->grapplingComponent->ThrowWeb();
}

void UnitAnimator::StopWallClimbing() {
    if (!isplayer) return;
    if (auto* reg = PCSCInstance(); reg && reg->wallClimbingController) reg->wallClimbingController->StopWallClimbing();
}

void UnitAnimator::ClimbToTop() {
    if (!isplayer) return;
    // Input is stopped before ClimbToTopEnd moves the player onto the top, and also when no
    // climbing controller is registered.
    InputsHandler::StopMovementInput();
    if (auto* reg = PCSCInstance(); reg && reg->wallClimbingController) reg->wallClimbingController->ClimbToTopEnd();
}

// A quarter sine: the speed changes fast at first and slowly near the end. With force 10 and
// vertical speed 0, t = 0 gives 10, t = 0.5 about 2.93 and t = 1 gives 0.
float UnitAnimator::PushSpeed(float force, float verticalSpeed, float t) {
    return engine::Mathf::Lerp(force, verticalSpeed, engine::Mathf::Clamp01(std::sin(t * PI / 2.f)));
}

engine::RoutineHandle UnitAnimator::AddForce(float force) {
    // A NaN or an infinity would end up in the body's velocity. The empty handle means that no
    // push was started.
    if (!std::isfinite(force)) {
        engine::Log::Warning(this, "AddForce: the force is not a finite number");
        return {};
    }
    return StartCoroutine(AddForceRoutine(force));
}

engine::Routine UnitAnimator::AddForceRoutine(float force) {
    float t = 0;
    // The test comes after the push, so the full force at t = 0 is applied at least once if there
    // is a body. With a fixed step of 0.02, t grows by 0.16 a pass, which makes seven pushes, the
    // last at t = 0.96.
    do {
        // Waiting for a physics step and then for the next frame allows at most one push per
        // frame.
        co_await engine::WaitForFixedUpdate();
        // Asked for again on each pass, because the body can go away during the waits.
        engine::Rigidbody* body = rb();
        if (!body) {
            engine::Log::WarningOnce("hub-norb:" + name(), "UnitAnimator on " + name() + " has no body to push");
            co_return;
        }
        engine::Vector3 forward = body->rotation() * engine::Vec3::forward;
        // The vertical speed is read before it is overwritten. The result lies wholly along
        // forward, so earlier sideways or falling motion is not added to it.
        body->SetVelocity(forward * PushSpeed(force, body->velocity().y, t));
        t += engine::Time::fixedDeltaTime() * 8.f;
        co_await engine::NextFrame();
    } while (t < 1.f);
}

engine::RoutineHandle UnitAnimator::AddForceClimbing(float force) {
    if (!std::isfinite(force)) {
        engine::Log::Warning(this, "AddForceClimbing: the force is not a finite number");
        return {};
    }
    return StartCoroutine(AddForceClimbingRoutine(force));
}

// Same timing and curve as AddForceRoutine, but the velocity is handed to WallClimbingController,
// whose HoldStep writes it after its own movement. Written to the body here, it could be undone by
// ClimbingMovement, which zeroes the velocity when there is no input.
engine::Routine UnitAnimator::AddForceClimbingRoutine(float force) {
    float t = 0;
    do {
        co_await engine::WaitForFixedUpdate();
        auto* reg = PCSCInstance();
        if (!reg) co_return;
        engine::Rigidbody* body = rb();
        // Without a body the push still runs, along the transform's facing and easing to a speed
        // of 0.
        engine::Vector3 forward = body ? body->rotation() * engine::Vec3::forward : transform()->forward();
        float vertical = body ? body->velocity().y : 0.f;
        if (reg->wallClimbingController)
            reg->wallClimbingController->SetVelocityFromAnimator(forward * PushSpeed(force, vertical, t));
        t += engine::Time::fixedDeltaTime() * 8.f;
        co_await engine::NextFrame();
    } while (t < 1.f);
}

engine::GameObject* UnitAnimator::SpawnProjectile(const std::string& assetName) {
    if (!isplayer) return nullptr;
    auto* reg = PCSCInstance();
    if (!reg || !reg->lightWeaponBone) {
        engine::Log::Warning(this, "SpawnProjectile: the player has no hand bone to throw from");
        return nullptr;
    }
    engine::Vector3 at = reg->lightWeaponBone->position();
    // A ProjectileSpawnPos found from the hand bone takes the place of the bone's own position.
    if (auto* marker = reg->lightWeaponBone->gameObject()->GetComponentInChildren<ProjectileSpawnPos>())
        at = marker->transform()->position();
    engine::GameObject* copy = engine::Assets::Instantiate(assetName, at, engine::Quaternion(1, 0, 0, 0));
    if (!copy) return nullptr;  // the loader has said why
    PlayerCombat* combat = reg->playerCombat.get();
    // The throw follows the facing of the PlayerCombat object, which need not be the hub's.
    engine::Vector3 forward = combat ? combat->transform()->forward() : transform()->forward();
    // A forward of almost no length gives no direction, so the copy then keeps its spawn rotation.
    if (engine::SqrMagnitude(forward) > 1e-8f) copy->transform()->SetForward(forward);
    if (auto* projectile = copy->GetComponent<Projectile>()) {
        projectile->isSpawnByPlayer = true;
        if (engine::SqrMagnitude(forward) > 1e-8f) copy->transform()->SetForward(forward);
        // Runs before the inflictor is written, so the thrower set below stands whatever SetDamage
        // does to the damage. With no current weapon, SetDamage is not called.
        if (Weapon* weapon = combat ? combat->GetCurrentWeapon() : nullptr) projectile->SetDamage(weapon->damageObject);
        // The thrower is known here: the blow names it.
        projectile->damage.inflictor = combat ? combat->gameObject() : gameObject();
    }
    return copy;
}

void UnitAnimator::PlaySFX(const std::string& sfxName) {
    GlobalAudioPlayer::PlaySFXAtPosition(sfxName, transform()->position() + engine::Vec3::up);
}

void UnitAnimator::PlayStepVoice() { PlaySFX("FootStep"); }

void UnitAnimator::CamShake(float intensity) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // The leading :: is needed: inside this class CamShake names the method and hides the
    // component type.
    if (auto* shake = cam->GetComponent<::CamShake>()) shake->Shake(intensity);
}

void UnitAnimator::ShowPooledEffect(const char* operation, const std::vector<int>& (*ids)(), float height) {
    WeaponEffects* effects = WeaponEffects::Instance();
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    if (!effects || !pool) {
        engine::Log::WarningOnce(std::string("hub-nopool:") + operation,
                                 std::string("UnitAnimator.") + operation + ": no effect pool in the scene");
        return;
    }
    // Called only after the checks above, because the list functions dereference
    // WeaponEffects::Instance() without testing it.
    const std::vector<int>& list = ids();
    if (list.empty()) {
        engine::Log::WarningOnce(std::string("hub-noids:") + operation,
                                 std::string("UnitAnimator.") + operation + ": the effect service lists no ids");
        return;
    }
    // For three ids the index has to be 0, 1 or 2, so this relies on Range leaving out its upper
    // end.
    const int id = list[engine::Random::Range(0, static_cast<int>(list.size()))];
    pool->SpawnPooledObj(id, transform()->position() + engine::Vec3::up * height, engine::Quaternion(1, 0, 0, 0));
}

namespace {
// The effect service's id lists, read when an effect is shown.
const std::vector<int>& HitIds() { return WeaponEffects::Instance()->hitEffectParticleID; }
const std::vector<int>& DefendIds() { return WeaponEffects::Instance()->defendEffectParticleID; }
const std::vector<int>& LandIds() { return WeaponEffects::Instance()->dustEffectLandParticleID; }
const std::vector<int>& JumpIds() { return WeaponEffects::Instance()->dustEffectJumpParticleID; }
}  // namespace

// The string in these calls only labels the warnings; the function passed beside it chooses the
// effect list.
void UnitAnimator::ShowHitEffect() { ShowPooledEffect("ShowHitEffect", HitIds, 1.6f); }
void UnitAnimator::ShowDefendEffect() { ShowPooledEffect("ShowDefendEffect", DefendIds, 1.3f); }
void UnitAnimator::ShowDustEffectLand() { ShowPooledEffect("ShowDustEffectLand", LandIds, 0.13f); }
void UnitAnimator::ShowDustEffectJump() { ShowPooledEffect("ShowDustEffectJump", JumpIds, 0.13f); }

engine::RoutineHandle UnitAnimator::FlickerCoroutine(float delayBeforeStart) {
    return StartCoroutine(FlickerRoutine(delayBeforeStart));
}

engine::Routine UnitAnimator::FlickerRoutine(float delayBeforeStart) {
    co_await engine::WaitForSeconds(delayBeforeStart);
    // The list is filled once and reused by later blinks; one that was set beforehand is kept as
    // it is. Inactive children are included.
    if (CharRenderers.empty())
        for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true))
            CharRenderers.emplace_back(r);
    if (CharRenderers.empty()) co_return;
    float t = 0;
    while (t < 1.f) {
        // Rises slowly at first: at t = 0.5, e is about 0.29 and f about 20.9, on the way from 15
        // to 35. The sign of the sine then decides between shown and hidden.
        float e = engine::Mathf::Clamp01(1.f - std::cos(t * PI / 2.f));
        float f = 15.f + 20.f * e;
        bool show = std::sin(f * engine::Time::time()) > 0.f;
        for (auto& r : CharRenderers)
            if (r) r->SetEnabled(show);
        t += engine::Time::deltaTime() * 0.5f;
        co_await engine::NextFrame();
    }
    // The last pass may have left them hidden, so the blink ends by enabling every listed renderer
    // that still exists, whatever its state was before.
    for (auto& r : CharRenderers)
        if (r) r->SetEnabled(true);
}

SKY_DEFINE_COMPONENT(UnitAnimator) {
    using U = UnitAnimator;
    r.Field("animator", &U::animator);
    r.Field("isplayer", &U::isplayer);
    r.Field("_enemyAI", &U::_enemyAI);
    r.Field("_rb", &U::_rb);
    r.Field("CharRenderers", &U::CharRenderers);
    // Registered through a lambda that turns the value into a string which lives for the length of
    // the call. A value that yields no string is ignored.
    r.MethodFn("SetAnimatorTrigger", [](U& u, const engine::Value& v) {
        if (auto s = engine::ValueToString(v)) u.SetAnimatorTrigger(*s);
    });
    // Clip events reach the methods by these names, so changing a string breaks the clips that use
    // it although the code still builds.
    r.Method("Check4Hit", &U::Check4Hit);
    r.Method("Ready", &U::Ready);
    r.Method("StartRootMotion", &U::StartRootMotion);
    r.Method("StopRootMotion", &U::StopRootMotion);
    r.Method("EnemyRagdollAfterStealthAttack", &U::EnemyRagdollAfterStealthAttack);
    r.Method("SpawnWeb", &U::SpawnWeb);
    r.Method("StopWallClimbing", &U::StopWallClimbing);
    r.Method("ClimbToTop", &U::ClimbToTop);
    r.Method("AddForceClimbing", &U::AddForceClimbing);
    r.Method("SpawnProjectile", &U::SpawnProjectile);
    r.Method("PlaySFX", &U::PlaySFX);
    r.Method("PlayStepVoice", &U::PlayStepVoice);
    r.Method("CamShake", &U::CamShake);
    r.Method("ShowHitEffect", &U::ShowHitEffect);
    r.Method("ShowDefendEffect", &U::ShowDefendEffect);
    r.Method("ShowDustEffectLand", &U::ShowDustEffectLand);
    r.Method("ShowDustEffectJump", &U::ShowDustEffectJump);
    r.Method("AddForce", &U::AddForce);
    r.Method("FlickerCoroutine", &U::FlickerCoroutine);
}
