#pragma once
// The machine gun: the reference cycle of the player's hitscan guns. Each frame it reads the
// touch controls itself ("Fire", "Aim", "Reload", "ThrowGrenade"; the axes "Fire" and "Aim"
// count as held above 0.1), keeps its spread, belt and readiness, times its shots by the fire
// clip, reloads from the live count, ejects casings and throws grenades.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/animation/Animation.hpp"
#include "engine/audio/AudioClip.hpp"
#include "weapons/PlayerGunInterface.hpp"
#include "weapons/PlayerGunsBaseInformation.hpp"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine

class PlayerCharacterScriptsContainer;
class PlayerShootingController;
class RaycastFireController;
class WeaponSelector;

class machinegun : public PlayerGunsBaseInformation, public PlayerGunInterface {
    SKY_COMPONENT(machinegun, PlayerGunsBaseInformation)
public:
    using TransformRef = engine::Ref<engine::Transform>;

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::AudioClipPtr emptySound, fireSound, readySound, reloadSound, reload2Sound;
    TransformRef bullet1, bullet2, bullet3, bullet4, bullet5, bullet6, bullet7, bullet8;
    TransformRef nextbullet;
    float inaccuracy = 0.02f;
    float spreadNormal = 0.08f;
    float spreadAim = 0.02f;
    float force = 500;
    float damage = 50;
    float range = 100;
    float smoothdamping = 2;
    float recoil = 5;
    engine::AnimationClip fireAnim{};
    float fireAnimSpeed = 1.1f;
    engine::AnimationClip reload2Anim{}, reloadAnim{}, readyAnim{}, hideAnim{};
    int pollShellIndex = 0;
    TransformRef shellPos;
    float shellejectdelay = 0;
    TransformRef muzzle;
    TransformRef muzzlesmoke;
    engine::Vector3 wantedrotation{0, 0, 0};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    TransformRef grenadethrower;
    float lastFireTime = 0;

    static constexpr float kHeldAxis = 0.1f;

    engine::Transform* player() const;
    PlayerCharacterScriptsContainer* PCSCInstance() const;
    RaycastFireController* weaponfirer() const;
    PlayerShootingController* playerShooterController() const;
    WeaponSelector* inventory() const;

    void onstart();
    void doNormal() override { onstart(); }
    void reload();
    void fire();
    engine::RoutineHandle setreload(float waitTime);
    engine::RoutineHandle ejectshell(float waitTime);
    engine::RoutineHandle flashthemuzzle();
    engine::RoutineHandle setThrowGrenade();
    void pickAmmo(int inventoryAmmo);
    void doRetract() {}
    int GetProjectileCount() const { return projectilecount; }

    // The seconds after the last shot before the next one may come.
    float FireInterval() const;
    static bool FireHeld();
    static bool AimHeld();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine SetReloadRoutine(float waitTime);
    engine::Routine EjectShellRoutine(float waitTime);
    engine::Routine FlashRoutine();
    engine::Routine ThrowGrenadeRoutine();
    void ShowBelt();
    void PlayOnSource(const engine::AudioClipPtr& clip);
    void Note(const char* what, const engine::Json& extra = engine::Json::object());
};
