#pragma once
// Swimming: without gravity the character swims the way the camera looks, faster while
// sprinting, turning towards where it goes, and never rises above a line just under the
// water's surface. Water zones switch it on and off through the game-flow controller.
#include "player/FreeMovementController.hpp"

namespace engine {
class Collider;
}

class PlayerSwimmingController : public FreeMovementController {
    SKY_COMPONENT(PlayerSwimmingController, FreeMovementController)
public:
    PlayerSwimmingController();
    float rotationSpeed = 0.25f;
    float rigidBodyVelocityRotationThreashhold = 0.2f;
    // The water volume whose top limits rising; the water zone sets it on entry.
    engine::Ref<engine::Collider> waterCollider;

    static constexpr float kSurfaceGap = 0.1f;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Swimming asks for the flying "PlayerState" (3), not Swimming (7).
    CurrentPlayerStateEnum AnimatorState() const override { return CurrentPlayerStateEnum::Flying; }
    float LimitRise(float y) const override;
    void LateStep() override;
    const char* MovingNote() const override { return "player swam"; }
    const char* StillNote() const override { return "player floated"; }
};
