#pragma once
// The flamethrower: sprays fire for as long as Fire is held, one unit of its ammunition in
// every frame of spraying. It hurts through the collisions of its flame particles
// (`flamedamage`), never through the hitscan shooter.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/animation/Animation.hpp"
#include "engine/animation/AnimationCurve.hpp"
#include "engine/audio/AudioClip.hpp"
#include "player/DamageObject.hpp"
#include "weapons/PlayerGunInterface.hpp"
#include "weapons/PlayerGunsBaseInformation.hpp"

#include <vector>

namespace engine {
class Animator;
class AudioSource;
class ParticleSystem;
}  // namespace engine

class flamethrower : public PlayerGunsBaseInformation, public PlayerGunInterface {
    SKY_COMPONENT(flamethrower, PlayerGunsBaseInformation)
public:
    bool isPlayer = true;
    DamageObject damageObject;
    engine::Ref<engine::Animator> animator;
    engine::Vector3 normalposition{0, 0, 0}, aimposition{0, 0, 0}, retractPos{0, 0, 0};
    float aimFOV = 45, normalFOV = 65, weaponnormalFOV = 32, weaponaimFOV = 20;
    float speed = 2;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    engine::AudioClipPtr emptySound, fireSound, readySound, reloadSound;
    TransformRef flames;
    engine::AnimationClip fireAnim{};
    float fireAnimSpeed = 1.1f;
    engine::AnimationClip reloadAnim{}, readyAnim{}, hideAnim{};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    TransformRef grenadethrower, meleeweapon;
    engine::AnimationCurve curve;
    float lastReloadTime = 0;

    static constexpr float kFlameRate = 50;

    void onstart();
    void doNormal() override { onstart(); }
    void reload();
    engine::RoutineHandle setreload(float waitTime);
    // Spraying in the last frame.
    bool spraying() const { return spraying_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine SetReloadRoutine(float waitTime);
    // Every particle system on `flames` and its active children.
    void SetJets(float rate);
    bool spraying_ = false;
};
