#pragma once
// The double-barrelled Thumper: the left barrel fires first and the right one with the last
// bullet; an empty gun reloads both barrels, a gun with one bullet left reloads one.
#include "weapons/HitscanGun.hpp"

class Thumper : public HitscanGun {
    SKY_COMPONENT(Thumper, HitscanGun)
public:
    engine::AudioClipPtr reload2Sound;
    int ammoToReload = 20;
    float smoothdamping = 2;
    engine::AnimationClip reload2Anim{};
    TransformRef muzzleLeft, muzzlesmokeleft, muzzleRight, muzzlesmokeright;
    TransformRef clipShellLeft, clipShellRight;

    void reload() override;
    void fire() override;
    engine::RoutineHandle setreload(float waitTime);
    engine::RoutineHandle setreload2(float waitTime);
    engine::RoutineHandle ejectshell(float waitTime);
    // The barrel that fires next: the right one with exactly one bullet loaded.
    bool RightBarrel() const { return tempAmmo() == 1; }

    void Update() override;

private:
    engine::Routine SetReloadRoutine(float waitTime);
    engine::Routine SetReload2Routine(float waitTime);
    void BeginReload();
};
