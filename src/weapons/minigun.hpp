#pragma once
// The minigun: its barrels spin up while the player aims or fires and it fires only once they
// turn at 500; the motor sound follows the spin. The grenade step has its own flag.
#include "weapons/HitscanGun.hpp"

class minigun : public HitscanGun {
    SKY_COMPONENT(minigun, HitscanGun)
public:
    engine::Ref<engine::AudioSource> servoAudioSource;
    engine::AudioClipPtr servosound;
    TransformRef barrels;
    engine::Vector3 barrelrotatedirection{0, 0, 1};
    float barrelsrotatespeed = 0;
    float wantedspeed = 0;
    float wantedpitch = 0;
    float pitchspeed = 0;
    int ammoToReload = 20;
    float smoothdamping = 2;
    float nextshot = 0;
    float shotinterval = 0.2f;
    bool canfire2 = true;

    static constexpr float kFullSpin = 600;
    static constexpr float kFiringSpin = 500;
    static constexpr float kMotorSpin = 0.35f;

    minigun() { canfire = false; }

    void onstart() override;
    void reload() override;
    void fire() override;
    engine::RoutineHandle setreload(float waitTime);

    void Awake() override;
    void Update() override;

private:
    engine::Routine SetReloadRoutine(float waitTime);
};
