/*
 * Declares the weapon's settings, its state and its three timed actions. Placing, detonating and
 * reloading each have a starter that returns a coroutine handle and a private routine that does
 * the work over time. Input reaches them through Update, which remembers the button in
 * fireWasHeld_.
 */
#pragma once
// The remote bomb: a press of Fire places a bomb (stuck to the surface in front of the camera
// within 2 units, else dropped loose); the next press, once it is armed, detonates it.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/animation/Animation.hpp"
#include "engine/audio/AudioClip.hpp"
#include "weapons/PlayerGunInterface.hpp"
#include "weapons/PlayerGunsBaseInformation.hpp"

#include <cstdint>

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine

class remoter : public PlayerGunsBaseInformation, public PlayerGunInterface {
    SKY_COMPONENT(remoter, PlayerGunsBaseInformation)
public:
    engine::Vector3 normalposition{0, 0, 0}, retractPos{0, 0, 0};
    float aimFOV = 45, normalFOV = 65, weaponnormalFOV = 32, weaponaimFOV = 20;
    float speed = 1;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    engine::AudioClipPtr emptySound, fireSound, placeSound, readySound, reloadSound;
    float smoothdamping = 2;
    engine::AnimationClip placeAnim{}, fireAnim{}, readyAnim{}, hideAnim{};
    uint32_t mask = 0;
    TransformRef handbomb;
    engine::TemplateRef bombprefab;
    TransformRef bombposition;
    // The bomb placed last, which the next detonation acts on; a new placing overwrites it.
    TransformRef bombInstance;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    bool canfire = true;
    // True from the end of the place clip until the detonation or a new set-up; it decides what a
    // press of Fire does.
    bool bombready = false;
    engine::Ref<engine::Animator> animator;

    // Length of the placing ray in world units: a surface 1.5 away takes the bomb, one 2.5 away
    // leaves it loose.
    static constexpr float kStickReach = 2;

    void onstart();
    void doNormal() override { onstart(); }
    void reload();
    void placebomb();
    void fire();
    engine::RoutineHandle setbomb(float waitTime);
    engine::RoutineHandle setfire();
    engine::RoutineHandle setreload(float waitTime);

    void Start() override;
    void Update() override;

private:
    engine::Routine SetBombRoutine(float waitTime);
    engine::Routine SetFireRoutine();
    engine::Routine SetReloadRoutine(float waitTime);
    bool fireWasHeld_ = false;
};
