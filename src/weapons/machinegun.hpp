#pragma once
// The machine gun: the reference cycle of the player's hitscan guns. Each frame it reads the
// touch controls itself ("Fire", "Aim", "Reload", "ThrowGrenade"; the axes "Fire" and "Aim"
// count as held above 0.1), keeps its spread, belt and readiness, times its shots by the fire
// clip, reloads from the live count, ejects casings and throws grenades.
#include "weapons/HitscanGun.hpp"

class machinegun : public HitscanGun {
    SKY_COMPONENT(machinegun, HitscanGun)
public:
    engine::AudioClipPtr reload2Sound;
    TransformRef bullet1, bullet2, bullet3, bullet4, bullet5, bullet6, bullet7, bullet8;
    TransformRef nextbullet;
    float smoothdamping = 2;
    engine::AnimationClip reload2Anim{};

    void reload() override;
    void fire() override;
    engine::RoutineHandle setreload(float waitTime);

    void Update() override;

private:
    engine::Routine SetReloadRoutine(float waitTime);
    void ShowBelt();
};
