/*
 * Gives flying its own speeds, marks the animator as flying when enabled, and in the late step
 * turns the character towards the camera's shooting point.
 */
#include "player/PlayerFlyingController.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/animation/Animator.hpp"
#include "player/PlayerAdvanceController.hpp"

SKY_DEFINE_COMPONENT(PlayerFlyingController) {
    r.Field("rotationSpeedInAim", &PlayerFlyingController::rotationSpeedInAim);
}

PlayerFlyingController::PlayerFlyingController() {
    walkSpeed = 400.f;
    runSpeed = 700.f;
}

void PlayerFlyingController::OnEnable() {
    SendLayerRequest();
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (engine::Animator* animator = p->animator.get()) animator->SetBool("IsFlying", true);
    ShowEffects(true, false);
}

void PlayerFlyingController::LateStep() {
    PlayerAdvanceController* mode = Mode();
    CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr;
    // Without a mode controller or camera rig the turn is skipped, yet the layer check below still
    // runs.
    if (mode && rig) mode->TurnToTargetDirection(rig->cameraShootingPoint.get(), false, rotationSpeedInAim);
    // A raised flag buys one layer request; clearing it stops the request repeating every late
    // step.
    if (doUpdateAnimatorLayers) {
        SendLayerRequest();
        doUpdateAnimatorLayers = false;
    }
}
