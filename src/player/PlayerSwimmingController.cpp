/*
 * Adapts free movement to water. Enabling and disabling the component switches the swimming
 * animation and effects, LimitRise caps upward motion at the surface, and LateStep turns the
 * character and keeps the game in swimming mode for as long as the component stays enabled.
 */
#include "player/PlayerSwimmingController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/UnitAnimator.hpp"

#include <exception>

SKY_DEFINE_COMPONENT(PlayerSwimmingController) {
    using S = PlayerSwimmingController;
    r.Field("rotationSpeed", &S::rotationSpeed);
    r.Field("rigidBodyVelocityRotationThreashhold", &S::rigidBodyVelocityRotationThreashhold);
    r.Field("waterCollider", &S::waterCollider);
}

PlayerSwimmingController::PlayerSwimmingController() {
    walkSpeed = 100.f;
    runSpeed = 175.f;
}

void PlayerSwimmingController::OnEnable() {
    SendLayerRequest();
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (engine::Animator* animator = p->animator.get()) animator->SetBool("IsSwimming", true);
    ShowEffects(true, false);
}

// The player's parts may already be gone when this runs, so each is checked, and an exception is
// logged instead of leaving the handler.
void PlayerSwimmingController::OnDisable() {
    ShowEffects(false, false);
    try {
        PlayerCharacterScriptsContainer* p = Registry();
        UnitAnimator* hub = p ? p->unitAnimator.get() : nullptr;
        engine::Animator* animator = p ? p->animator.get() : nullptr;
        if (hub && animator) animator->SetBool("IsSwimming", false);
    } catch (const std::exception& e) {
        engine::Log::Error(this, e.what());
    }
}

float PlayerSwimmingController::LimitRise(float y) const {
    const engine::Collider* water = waterCollider.get();
    if (!water || y <= 0.f) return y;
    const engine::Bounds b = water->bounds();
    return transform()->position().y > b.center.y + b.extents.y - kSurfaceGap ? 0.f : y;
}

void PlayerSwimmingController::LateStep() {
    PlayerAdvanceController* mode = Mode();
    if (mode) mode->TurnToRigidBodyDirection(rigidBodyVelocityRotationThreashhold, false, rotationSpeed);
    if (doUpdateAnimatorLayers) {
        SendLayerRequest();
        doUpdateAnimatorLayers = false;
    }
    // Another operation changed the mode while swimming stayed on: back into the water,
    // with the same surface.
    GameObjectsContainer* scene = GameObjectsContainer::HasInstance() ? GameObjectsContainer::Instance() : nullptr;
    // The enabled check keeps a component that has just been switched off from asking for swimming
    // again. The flag is set before the signal so that listeners find it in place.
    if (isActiveAndEnabled() && scene && scene->CurrentPlayer().State() != CurrentPlayerStateEnum::Swimming) {
        if (GameStateController* state = GameStateController::Instance()) state->isGoingIntoWater = true;
        GameSignals::SwimmingModeRequested().Invoke(true);
    }
    // A threshold raised from outside eases back to 0.2 at 3 per second: from 2.0 it takes 0.6 s.
    rigidBodyVelocityRotationThreashhold = engine::Mathf::MoveTowards(rigidBodyVelocityRotationThreashhold, 0.2f,
                                                                      3.f * engine::Time::deltaTime());
}
