/*
 * Runs a driver through two phases, seated and getting out, with Update as the step that moves
 * between them. GetOutOfVehicleAnimator starts a coroutine that waits, starts the animation and
 * raises isGettingKickOutOfVehicle; from then on Update reads the animation's progress to free the
 * driver, slide it and finish. Init has to run before each new ride, because it clears the flags
 * that the last get-out left set. Once the driver is out, its brain is told to wake its senses.
 */
#include "population/AIDriveVehicle.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "player/EnemyActions.hpp"
#include "player/PlayerReport.hpp"
#include "population/AIAdvanceController.hpp"
#include "player/CharacterLayers.hpp"
#include "vehicles/HandleTriggerType.hpp"

SKY_DEFINE_COMPONENT(AIDriveVehicle) {
    using D = AIDriveVehicle;
    r.Field("_aiCharacterScriptsContainer", &D::_aiCharacterScriptsContainer);
    r.Field("layerIndexOnAnimator", &D::layerIndexOnAnimator);
    r.Field("layersToEnable", &D::layersToEnable);
    r.Field("isSittingInCar", &D::isSittingInCar);
    r.Field("delayInGettingOut", &D::delayInGettingOut);
    r.Field("driverPositionOffset", &D::driverPositionOffset);
    r.Field("handleTriggerType", &D::handleTriggerType);
    r.Method("Init", &D::Init);
    r.Method("SittingInCar", &D::SittingInCar);
}

// Looks the registry up on first use and keeps it; while none is found, each call searches again.
AICharacterScriptsContainer* AIDriveVehicle::Registry() {
    if (!_aiCharacterScriptsContainer) _aiCharacterScriptsContainer = GetComponent<AICharacterScriptsContainer>();
    return _aiCharacterScriptsContainer.get();
}

// Prefers the animator the registry names and falls back to one on this object, so callers must
// still allow for null.
engine::Animator* AIDriveVehicle::Animator() {
    AICharacterScriptsContainer* registry = Registry();
    if (registry && registry->animator) return registry->animator.get();
    return GetComponent<engine::Animator>();
}

// Progress of the current state on the seat layer, where 0.4 means 40 % and a looping state can
// count past 1. A missing animator or a layer index outside the animator's range gives 0, which
// Update reads as a get-out still at its start.
float AIDriveVehicle::LayerTime() {
    engine::Animator* animator = Animator();
    if (!animator || layerIndexOnAnimator < 0 || layerIndexOnAnimator >= animator->layerCount()) return 0.f;
    return animator->GetCurrentAnimatorStateInfo(layerIndexOnAnimator).normalizedTime;
}

void AIDriveVehicle::Init() {
    isGettingKickOutOfVehicle = false;
    isSittingInCar = true;
    isGetOutOfVehicleCalled = false;
    outReported_ = false;
    watchingWalk_ = false;
}

void AIDriveVehicle::GetOutOfVehicleAnimator(const engine::Vector3& offset, bool outFromRight) {
    driverPositionOffset = offset;
    if (auto* enemy = GetComponent<EnemyActions>()) enemy->moveDirection = engine::Vec3::forward;
    // The flag goes up when the driver leaves the seat and stays up until Init, so a driver
    // already out is refused here. The offset and move direction above are taken over even then.
    if (isGetOutOfVehicleCalled) {
        AmbrelDebugExtensions::LogError("Alreadyy Getting Out");
        return;
    }
    StartCoroutine(GetOut(outFromRight));
}

engine::Routine AIDriveVehicle::GetOut(bool outFromRight) {
    co_await engine::WaitForSeconds(delayInGettingOut);
    if (engine::Animator* animator = Animator()) {
        animator->SetBool("KickOutOfCar", true);
        animator->SetBool("KickOutFromRight", outFromRight);
        animator->SetBool("IsSittingInCar", false);
        // Starts the state from its beginning on the seat layer, because Update takes its
        // thresholds from that layer's progress.
        animator->Play(outFromRight ? "KickOutOfCarRight" : "KickOutOfCar", layerIndexOnAnimator, 0.f);
    }
    // Raised only after the wait and the Play call, so Update does not measure progress before the
    // animation has been asked for.
    isGettingKickOutOfVehicle = true;
}

void AIDriveVehicle::Update() {
    engine::Animator* animator = Animator();
    if (isSittingInCar) {
        if (animator) {
            animator->SetBool("KickOutOfCar", false);
            animator->SetBool("IsSittingInCar", true);
        }
        // The seated pose is sent once per request. Left raised, the flag would make Update set
        // KickOutOfCar back to false each frame and undo what GetOut sets.
        isSittingInCar = false;
    }
    // Stands before the early return below, since isGettingKickOutOfVehicle is already false by
    // the time the walk is watched.
    if (watchingWalk_ && engine::Distance(transform()->position(), outAt_) > kWalkedAway) {
        watchingWalk_ = false;
        PlayerReport::NoteAbout("driver walked away", gameObject());
    }
    if (!isGettingKickOutOfVehicle) return;
    const float t = LayerTime();
    engine::Transform* self = transform();
    // The thresholds latch: a long frame that jumps past them still takes the driver out of
    // the car and ends the get-out, instead of leaving it parented in the seat.
    if (!isGetOutOfVehicleCalled && t >= 0.4f) {
        self->SetParent(nullptr, true);
        isGetOutOfVehicleCalled = true;
    } else if (t <= 1.1f) {
        // Still parented, the driver is held at the seat offset with no local turn, so the
        // animation cannot drift it out of the moving vehicle. Once freed, it slides to a point
        // one unit behind the handle's forward direction.
        if (self->parent()) {
            self->SetLocalPosition(driverPositionOffset);
            self->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        } else if (handleTriggerType) {
            engine::Transform* handle = handleTriggerType->transform();
            const engine::Vector3 target = handle->position() - handle->forward();
            // Covers a share of the remaining distance: a 0.02 s frame closes 20 % of the gap. The
            // cap at 1 keeps frames longer than 0.1 s from overshooting.
            const float f = std::min(1.f, 10.f * engine::Time::deltaTime());
            self->SetPosition(self->position() + (target - self->position()) * f);
        }
        if (!isGetOutOfVehicleCalled) return;
    }
    // Also reached in the frame that frees the driver: a jump from 0.3 to 1.2 detaches it above
    // and finishes the get-out here. outReported_ keeps the ending to one run per ride.
    if (LayerTime() >= 1.f && !outReported_) {
        outReported_ = true;
        PlayerReport::NoteAbout("driver got out", gameObject());
        isGettingKickOutOfVehicle = false;
        watchingWalk_ = true;
        outAt_ = self->position();
        // Out: a pedestrian runs off on foot, gangsters and police turn on the player. A new
        // behaviour switches this seat off; a driver whose brain is off walks away on the seat.
        AICharacterScriptsContainer* registry = Registry();
        PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
        if (AIAdvanceController* brain = registry ? registry->aIAdvanceController.get() : nullptr)
            if (brain->isActiveAndEnabled()) brain->AwakeSenses(false, player ? player->gameObject() : nullptr);
    }
}

void AIDriveVehicle::AnimationLayerSetter() {
    // Apply's result becomes the latch, so a pass that returns false is tried again on the next
    // call. Without an animator the latch is set at once, which ends the attempts.
    if (layerWeightSetted) return;
    engine::Animator* animator = Animator();
    if (!animator) {
        layerWeightSetted = true;
        return;
    }
    animator->applyRootMotion = true;
    AICharacterScriptsContainer* registry = Registry();
    AIAdvanceController* brain = registry ? registry->aIAdvanceController.get() : nullptr;
    layerWeightSetted =
        CharacterLayers::Apply(animator, brain ? brain->totalNumberOfLayers() : animator->layerCount(), layersToEnable);
}
