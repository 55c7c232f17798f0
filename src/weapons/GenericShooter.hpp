#pragma once
// A plain rifle: the reference cycle without the belt; its magazine (`clipShell`) is hidden
// during the first half of a reload. It keeps no disable hook of its own.
#include "weapons/HitscanGun.hpp"

class GenericShooter : public HitscanGun {
    SKY_COMPONENT(GenericShooter, HitscanGun)
public:
    float speed = 1;
    TransformRef clipShell;
    float lastReloadTime = 0;

    void onstart() override;
    void reload() override;
    void fire() override;
    engine::RoutineHandle setreload(float waitTime);
    engine::RoutineHandle deactivateShell(float waitTime);

    void OnEnable() override;
    void OnDisable() override {}
    void Update() override;

private:
    engine::Routine SetReloadRoutine(float waitTime);
    engine::Routine DeactivateShellRoutine(float waitTime);
};
