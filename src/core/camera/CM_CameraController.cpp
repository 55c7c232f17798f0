/*
 * Makes one of the virtual cameras live according to the current CameraState and hands it the
 * follow and look-at targets. The setters record a wish and may raise doUpdateCameraSystem;
 * LateUpdate then applies it once, however many setters ran in the frame. Applying gives all
 * filled slots the low priority, the chosen one the high priority, and then passes on the targets.
 * CameraState values index both the slot and the name table, so all three share one order.
 * LateUpdate also samples the main camera for the run report.
 */
#include "core/camera/CM_CameraController.hpp"

#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/Time.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/physics/Physics.hpp"

#include <algorithm>
#include <cmath>
#include <string>

SKY_DEFINE_COMPONENT(CM_CameraController) {
    using C = CM_CameraController;
    Singleton<C>::ReflectSingleton(r);
    r.Field("follow", &C::follow);
    r.Field("lookAt", &C::lookAt);
    r.Field("controllerCamera", &C::controllerCamera);
    r.Field("cameraForwardTransformWithOffset", &C::cameraForwardTransformWithOffset);
    r.Field("cameraShootingPoint", &C::cameraShootingPoint);
    r.Field("mainCamera", &C::mainCamera);
    r.Field("cM_CameraConfig", &C::cM_CameraConfig);
    r.Field("currentCameraState", &C::currentCameraState);
    r.Field("tpNormalCamera", &C::tpNormalCamera);
    r.Field("carCamera", &C::carCamera);
    r.Field("tpShooterCamera", &C::tpShooterCamera);
    r.Field("tpAimCamera", &C::tpAimCamera);
    r.Field("tpTargetLockedCamera", &C::tpTargetLockedCamera);
    r.Field("tpWallClimbingCamera", &C::tpWallClimbingCamera);
    r.Field("tpFlyingCamera", &C::tpFlyingCamera);
    r.Field("tpNormalCamera_Running", &C::tpNormalCamera_Running);
    r.Field("tpNormalCamera_Combat", &C::tpNormalCamera_Combat);
    r.Field("tpFlyingCamera_Running", &C::tpFlyingCamera_Running);
    r.Field("helicopterCameraFlying", &C::helicopterCameraFlying);
    r.Field("horseRiddingCameraFlying", &C::horseRiddingCameraFlying);
    r.Field("swimmingCamera", &C::swimmingCamera);
    r.Field("doUpdateCameraSystem", &C::doUpdateCameraSystem);
    r.Field("highPriorityValue", &C::highPriorityValue);
    r.Field("lowPriorityValue", &C::lowPriorityValue);
    r.Method("UpdateCameraSettings", &C::UpdateCameraSettings);
    r.Field("reportView", &C::reportView);
    r.Method("ReportView", &C::ReportView);
}

namespace {

// Indexed by the CameraState value, as Slots() is; a new state goes into both tables at the same
// position.
constexpr const char* kSlotNames[CM_CameraController::kSlotCount] = {
    "tpNormalCamera",         "carCamera",              "tpShooterCamera",        "tpAimCamera",
    "tpTargetLockedCamera",   "tpWallClimbingCamera",   "tpFlyingCamera",         "tpNormalCamera_Running",
    "tpNormalCamera_Combat",  "tpFlyingCamera_Running", "helicopterCameraFlying", "horseRiddingCameraFlying",
    "swimmingCamera",
};

int SlotIndex(CameraState state) {
    // A state can hold a number outside the tables, so it is checked here; -1 becomes a null slot
    // or the name "none".
    int i = static_cast<int>(state);
    return (i >= 0 && i < CM_CameraController::kSlotCount) ? i : -1;
}

}  // namespace

std::array<const CM_CameraController::CameraRef*, CM_CameraController::kSlotCount> CM_CameraController::Slots() const {
    // In CameraState order.
    return {&tpNormalCamera,         &carCamera,          &tpShooterCamera,        &tpAimCamera,
            &tpTargetLockedCamera,   &tpWallClimbingCamera, &tpFlyingCamera,       &tpNormalCamera_Running,
            &tpNormalCamera_Combat,  &tpFlyingCamera_Running, &helicopterCameraFlying, &horseRiddingCameraFlying,
            &swimmingCamera};
}

const CM_CameraController::CameraRef* CM_CameraController::SlotRef(CameraState state) const {
    int i = SlotIndex(state);
    // The array is a temporary, but its elements point at members, so the result stays valid while
    // the controller lives.
    return i < 0 ? nullptr : Slots()[i];
}

engine::VirtualCamera* CM_CameraController::SlotFor(CameraState state) const {
    const CameraRef* slot = SlotRef(state);
    return slot ? slot->get() : nullptr;
}

const char* CM_CameraController::SlotName(CameraState state) {
    int i = SlotIndex(state);
    return i < 0 ? "none" : kSlotNames[i];
}

void CM_CameraController::SetCurrentCameraState(CameraState value) {
    // Setting the same state again does not reapply the cameras, so callers may set it every
    // frame.
    if (value == currentCameraState) return;
    currentCameraState = value;
    doUpdateCameraSystem = true;
}

void CM_CameraController::SetFollowTransform(engine::Transform* target, bool doOverrideCameraConfigs) {
    // The live camera does not see the new target yet: without the flag it waits for the next
    // state change or UpdateCameraSettings.
    follow = target;
    if (doOverrideCameraConfigs) doUpdateCameraSystem = true;
}

void CM_CameraController::SetLookAtTransform(engine::Transform* target, bool doOverrideCameraConfigs) {
    if (lookAt.get() != target) lookAt = target;
    if (doOverrideCameraConfigs) doUpdateCameraSystem = true;
}

void CM_CameraController::LateUpdate() {
    // After every Update of the frame, so the brain blends to the new camera this frame.
    if (doUpdateCameraSystem) ApplyCameraState();
    // Runs after the switch, so the note names the state just applied.
    NoteView();
}

void CM_CameraController::NoteView() {
    // What the player sees, for the run report: where the view is, where it looks, whether it
    // is inside something solid, and the largest turn and move between two frames since the last
    // note (a cut or a jump shows there; a blend does not).
    engine::Camera* camera = mainCamera.get();
    if (!camera || !reportView) return;
    const engine::Transform* t = camera->transform();
    const engine::Vector3 position = t->position();
    const engine::Vector3 forward = t->forward();
    // The first sample has no earlier frame to compare with, so it adds no step.
    if (viewSeen_) {
        // Rounding can push the dot product of two unit vectors just past 1, where acos would give
        // NaN and spoil the maximum.
        const float cosTurn = std::clamp(glm::dot(forward, lastForward_), -1.f, 1.f);
        // Measured every frame though notes are rarer: turns of 1, 40 and 2 degrees between notes
        // are reported as 40.
        stepDegrees_ = std::max(stepDegrees_, std::acos(cosTurn) * engine::Mathf::Rad2Deg);
        stepMetres_ = std::max(stepMetres_, engine::Distance(position, lastPosition_));
    }
    lastForward_ = forward;
    lastPosition_ = position;
    const float now = engine::Time::realtimeSinceStartup();
    // The first view is noted at once, later ones at least a quarter of a second apart; the steps
    // above are still gathered in between.
    if (viewSeen_ && now < nextViewNote_) return;
    viewSeen_ = true;
    nextViewNote_ = now + 0.25f;
    engine::VirtualCamera* live = controllerCamera.get();
    // The live camera's own collision layers are used when its collision is on, so the test asks
    // about the same solids; otherwise a fixed mask stands in.
    const uint32_t solid = live && live->collision.enabled ? live->collision.layerMask : 12289u;
    const bool inside = engine::Physics::CheckSphere(position, 0.1f, solid, engine::QueryTriggerInteraction::Ignore);
    // Length of the forward vector's horizontal part. Forward (0, -0.6, 0.8) gives 0.8, hence yaw
    // 0 and an elevation of about -37 degrees; straight down gives 0, which atan2 still turns into
    // -90.
    const float flat = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    engine::Report::Note("camera view", {{"camera", SlotName(currentCameraState)},
                                         {"position", {position.x, position.y, position.z}},
                                         {"yaw", std::atan2(forward.x, forward.z) * engine::Mathf::Rad2Deg},
                                         {"elevation", std::atan2(forward.y, flat) * engine::Mathf::Rad2Deg},
                                         {"insideGeometry", inside},
                                         {"stepDegrees", stepDegrees_},
                                         {"stepMetres", stepMetres_}});
    // Cleared after each note, so the next one covers only its own interval.
    stepDegrees_ = stepMetres_ = 0;
}

void CM_CameraController::ApplyCameraState() {
    // Lowered before the slot is looked up, so an empty slot is logged once per request and not
    // every frame.
    doUpdateCameraSystem = false;
    // An empty slot is a scene fault: say which and skip, leaving the cameras as they were.
    engine::VirtualCamera* live = SlotFor(currentCameraState);
    if (!live) {
        engine::Log::Error(this, std::string("camera rig: no camera in slot ") + SlotName(currentCameraState) +
                                     ", the camera stays as it was");
        return;
    }
    ++applyCount_;
    auto slots = Slots();
    // An empty slot other than the chosen one is logged but does not stop the switch.
    for (int i = 0; i < kSlotCount; ++i) {
        if (engine::VirtualCamera* cam = slots[i]->get())
            cam->priority = lowPriorityValue;
        else
            engine::Log::Error(this, std::string("camera rig: no camera in slot ") + kSlotNames[i]);
    }
    // Must follow the loop, which lowers the chosen camera along with the others; raised earlier,
    // it would end up at the low priority.
    live->priority = highPriorityValue;
    controllerCamera = live;
    // With false, a follow target that has no config clears the stored one, so the previous
    // target's offset is not forced onto the new camera.
    ApplyTargets(false);
    engine::Report::Note("camera switched", {{"state", engine::EnumToString(currentCameraState)},
                                             {"camera", SlotName(currentCameraState)}});
}

// Passes the targets to the live camera without a switch; a follow target without a config leaves
// the stored one in place.
void CM_CameraController::UpdateCameraSettings() { ApplyTargets(true); }

void CM_CameraController::ApplyTargets(bool keepConfigWithoutNew) {
    engine::VirtualCamera* cam = controllerCamera.get();
    // The live camera is set by a successful switch or by scene data; before either there is
    // nothing to receive the targets.
    if (!cam) {
        engine::Log::Error(this, "camera rig: no live camera to give the targets to");
        return;
    }
    // Copied even when empty, so clearing a target here also clears it on the camera.
    cam->follow = follow;
    cam->lookAt = lookAt;
    // With no follow target the lookup is skipped and the stored config stays, whichever way this
    // was called.
    if (engine::Transform* f = follow.get()) {
        CM_CameraConfig* config = f->GetComponent<CM_CameraConfig>();
        if (config || !keepConfigWithoutNew) cM_CameraConfig = config;
    }
    CM_CameraConfig* config = cM_CameraConfig.get();
    if (config && config->forceOverrideValues) {
        cam->cameraOffset = config->offset;
        // Applied once; the next follow target brings its own.
        cM_CameraConfig = nullptr;
    }
}
