#pragma once
// The pump-action shotgun: a pump and a casing after every shot but the last, and a reload that
// pushes in up to four shells at a time until the tube is full or the count has no more.
#include "weapons/HitscanGun.hpp"

class shotgun : public HitscanGun {
    SKY_COMPONENT(shotgun, HitscanGun)
public:
    // Frames of frame time in the fire interval.
    float speed = 1;
    TransformRef handshell;
    engine::AudioClipPtr pumpSound, reloadonceSound, reloadlastSound;
    engine::AnimationClip toreloadAnim{}, reloadonceAnim{}, reloadlastAnim{}, pumpAnim{};

    static constexpr int kShellsAtOnce = 4;

    shotgun() { recoilNormal = 2.5f; recoilAim = 0.8f; }

    void onstart() override;
    void reload() override;
    void fire() override;
    void pickAmmo(int) override {}
    float FireInterval() const override;
    engine::RoutineHandle setfire();
    engine::RoutineHandle setreload();

    void Update() override;

private:
    engine::Routine SetReloadRoutine();
};
