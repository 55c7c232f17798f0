#pragma once
// The bolt-action sniper rifle: a bolt cycle and a casing after every shot but the last; its
// magazine (`clipShell`) is hidden during the first half of a reload, which ends with the bolt.
#include "weapons/HitscanGun.hpp"

class sniper : public HitscanGun {
    SKY_COMPONENT(sniper, HitscanGun)
public:
    int ammoToReload = 20;
    float smoothdamping = 2;
    engine::AnimationClip ejectshellAnim{};
    TransformRef clipShell;

    void onstart() override;
    void reload() override;
    void fire() override;
    engine::RoutineHandle setfire();
    engine::RoutineHandle setreload();
    engine::RoutineHandle deactivateShell(float waitTime);

    void Update() override;

private:
    engine::Routine SetReloadRoutine();
    engine::Routine DeactivateShellRoutine(float waitTime);
};
