#pragma once
// Jet-pack flying: with the pack on, the character floats without gravity and flies the way
// the camera looks, faster while sprinting, turning towards the camera's aim point. The mode
// controller switches it on and off.
#include "player/FreeMovementController.hpp"

class PlayerFlyingController : public FreeMovementController {
    SKY_COMPONENT(PlayerFlyingController, FreeMovementController)
public:
    PlayerFlyingController();
    float rotationSpeedInAim = 15.f;

    void OnEnable() override;

protected:
    CurrentPlayerStateEnum AnimatorState() const override { return CurrentPlayerStateEnum::Flying; }
    void LateStep() override;
    const char* MovingNote() const override { return "player flew"; }
    const char* StillNote() const override { return "player hovered"; }
};
