#pragma once
// What the player's hitscan guns (the machine gun and its variants) share: the tuning fields
// every one of them declares, the creation hook, the set-up, and the steps of the gun cycle
// that they all take the same way (manual reload, readiness and spread, the empty clip, the
// reticle and the fire timing). Each gun class keeps what it does its own way.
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

class HitscanGun : public PlayerGunsBaseInformation, public PlayerGunInterface {
    SKY_COMPONENT(HitscanGun, PlayerGunsBaseInformation)
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::AudioClipPtr emptySound, fireSound, readySound, reloadSound;
    float inaccuracy = 0.02f;
    float spreadNormal = 0.08f;
    float spreadAim = 0.02f;
    float force = 500;
    float damage = 50;
    float range = 100;
    float recoil = 5;
    float recoilNormal = 5;
    float recoilAim = 1;
    engine::AnimationClip fireAnim{};
    float fireAnimSpeed = 1.1f;
    engine::AnimationClip reloadAnim{}, readyAnim{}, hideAnim{};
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

    virtual void onstart();
    void doNormal() override { onstart(); }
    virtual void reload() = 0;
    virtual void fire() = 0;
    virtual void pickAmmo(int inventoryAmmo);
    virtual void doRetract() {}
    int GetProjectileCount() const { return projectilecount; }
    engine::RoutineHandle flashthemuzzle();
    engine::RoutineHandle ejectshell(float waitTime);
    engine::RoutineHandle setThrowGrenade();

    // The seconds after the last shot before the next one may come.
    virtual float FireInterval() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

protected:
    // The reference reload's conditions: allowed, none running, the gun shown.
    bool MayReload() const;
    // Frame steps in the reference order.
    void ManualReloadStep();
    void GrenadeStep();
    // Readiness and spread from running, "Fire" and "Aim".
    void ReadinessStep();
    // An empty clip reloads while bullets are stored, else it clicks while Fire is held.
    void EmptyClipStep();
    // The reticle and a shot once the fire interval has passed.
    void FireTimingStep();
    // The reference frame without the belt.
    void ReferenceFrame();
    // The end of a reload: animator, flags, switching.
    void EndReload();
    void SetAnimatorBool(const char* name, bool on) const;
    void SetAnimatorTrigger(const char* name) const;
    // The reference shot: flash, hitscan, sound, trigger, time, clip and count.
    void ShootOnce(const TransformRef& from, const TransformRef& smoke);
    // The shot, the fire clip, then, unless it was the last round, a cycle (pump or bolt) with
    // its sound and a casing.
    engine::Routine ShotWithCycle(engine::AudioClipPtr sound, const char* note, float cycleLength);
    // Set-up in two halves: stop the source, copy the statistics, hide the reticle (false while a
    // reload runs); then the ready sound and the readiness flags.
    bool BeginSetUp();
    void FinishSetUp();
};
