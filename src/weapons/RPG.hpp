#pragma once
// The rocket launcher of the RPG slot: a press plays the launch at once and pays for the
// rocket; 0.8 s later the missile launcher among its children releases the missile. It holds
// one rocket: a reload puts the rocket model back.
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

namespace Drakmor {
class WeaponLauncher;
}

class RPG : public PlayerGunsBaseInformation, public PlayerGunInterface {
    SKY_COMPONENT(RPG, PlayerGunsBaseInformation)
public:
    bool isPlayer = true;
    engine::Vector3 normalposition{0, 0, 0}, aimposition{0, 0, 0}, retractPos{0, 0, 0};
    float aimFOV = 45, normalFOV = 65, weaponnormalFOV = 32, weaponaimFOV = 20;
    float speed = 1;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    engine::AudioClipPtr emptySound, fireSound, readySound, reloadSound;
    int ammoToReload = 1;
    TransformRef rocket;
    TransformRef muzzle, muzzlesmoke;
    engine::AnimationClip fireAnim{};
    float fireAnimSpeed = 1.1f;
    engine::AnimationClip reloadAnim{}, readyAnim{}, hideAnim{};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    engine::Ref<Drakmor::WeaponLauncher> _weaponLauncher;
    engine::Ref<engine::Animator> animator;
    float lastFireTime = 0;
    bool isShooting = false;
    float lastReloadTime = 0;

    static constexpr float kReleaseDelay = 0.8f;

    Drakmor::WeaponLauncher* weaponLauncher();
    void onstart();
    void doNormal() override { onstart(); }
    void reload();
    void fire();
    void InstantiateProjectile();
    engine::RoutineHandle setreload(float waitTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine SetReloadRoutine(float waitTime);
};
