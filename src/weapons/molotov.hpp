/*
 * Declares a weapon whose Update and throwing coroutine work together through a few shared fields:
 * fire stamps lastFireTime, the coroutine sets isreloading and clears canfire, and Update reads
 * all three before it allows another throw. Start and doNormal both lead to onstart, which
 * restores the resting state.
 */
#pragma once
// The molotov: one burning bottle thrown per press; after a throw the hand takes the next
// bottle while any are left.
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

class molotov : public PlayerGunsBaseInformation, public PlayerGunInterface {
    SKY_COMPONENT(molotov, PlayerGunsBaseInformation)
public:
    engine::Vector3 normalposition{0, 0, 0}, retractPos{0, 0, 0};
    float normalFOV = 65, weaponnormalFOV = 32;
    float speed = 3;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    engine::AudioClipPtr fireSound, emptySound, readySound;
    engine::AnimationClip emptyAnim{}, idleAnim{};
    float idleAnimSpeed = 0.4f;
    engine::AnimationClip reloadAnim{}, fireAnim{};
    // Used as a number of frames added to the throw clip's length before the next throw, so 1.1
    // means slightly more than one frame.
    float fireAnimSpeed = 1.1f;
    engine::TemplateRef projectile;
    float throwforce = 200;
    engine::AnimationClip readyAnim{}, hideAnim{};
    TransformRef lighterparticles, bottleparticles;
    bool canfire = true;
    bool retract = false;
    // True while the hand takes the next bottle, not during the throw itself.
    bool isreloading = false;
    TransformRef grenadethrower, meleeweapon;
    TransformRef handmolotov;
    engine::Ref<engine::Animator> animator;
    float lastFireTime = 0;

    void onstart();
    void doNormal() override { onstart(); }
    void fire();
    // waitTime is the length of the whole throw; the coroutine divides it into its stages.
    engine::RoutineHandle throwprojectile(float waitTime);

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine ThrowRoutine(float waitTime);
};
