/*
 * Turns a throw request into a line between the hand and a hit point. ThrowWeb runs ThrowRoutine,
 * which calls StartGrapple at once when no line is out, or takes the old line down first and
 * starts the new one later. StartGrapple picks the end point by the target's tag and passes
 * control to the mode controller. While the grappling flag is set, LateUpdate keeps the near end
 * on the hand, and Update runs down the cooldown that StopGrapple starts.
 */
#include "player/Grappling.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/LineRenderer.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerReport.hpp"
#include "player/WallClimbingController.hpp"

SKY_DEFINE_COMPONENT(Grappling) {
    using G = Grappling;
    r.Field("whatIsGrappleable", &G::whatIsGrappleable);
    r.Field("maxGrappleDistance", &G::maxGrappleDistance);
    r.Field("grapplePoint", &G::grapplePoint);
    r.Field("grapplingCd", &G::grapplingCd);
    r.Field("grapplingCdTimer", &G::grapplingCdTimer);
    r.Field("grappling", &G::grappling);
    r.Method("ThrowWeb", &G::ThrowWeb);
    r.Method("StopGrapple", &G::StopGrapple);
}

namespace {
void NoteThrow(const engine::Transform* target, const engine::Vector3& point) {
    PlayerReport::Note("web thrown",
                       {{"target", target->gameObject()->name}, {"tag", target->tag()}, {"point", {point.x, point.y, point.z}}});
}
}  // namespace

PlayerAdvanceController* Grappling::Mode() const {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->playerAdvanceController.get() : nullptr;
}

// Null while there is no camera rig, or when the rig has no main camera.
engine::Transform* Grappling::cameraTransform() const {
    CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr;
    engine::Camera* camera = rig ? rig->mainCamera.get() : nullptr;
    return camera ? camera->transform() : nullptr;
}

engine::Transform* Grappling::handObjectReference() const {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->grapplingHandReference.get() : nullptr;
}

engine::LineRenderer* Grappling::lineRenderer() const {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->grapplingLineRenderer.get() : nullptr;
}

void Grappling::ThrowWeb() {
    // A throw still waiting between its two frame ends would otherwise wake up later and call
    // StartGrapple a second time.
    if (lastCoroutine) StopCoroutine(lastCoroutine);
    lastCoroutine = StartCoroutine(ThrowRoutine());
}

engine::Routine Grappling::ThrowRoutine() {
    if (!grappling) {
        StartGrapple();
        co_return;
    }
    // A line is out: down now, the new one two frame ends later, past the stop's cooldown.
    StopGrapple();
    co_await engine::WaitForEndOfFrame();
    // StopGrapple has just set the timer to grapplingCd. A cooldown longer than the wait would
    // make StartGrapple return at its first check, and the old line would be gone with no new one.
    grapplingCdTimer = 0.f;
    if (engine::LineRenderer* line = lineRenderer()) line->SetPositionCount(0);
    co_await engine::WaitForEndOfFrame();
    StartGrapple();
}

void Grappling::StartGrapple() {
    if (grapplingCdTimer > 0.f) return;
    PlayerAdvanceController* mode = Mode();
    // The clip event comes a while after the button: the target may be gone by then.
    engine::Transform* target = mode ? mode->currentlyHittedTransform.get() : nullptr;
    // Leaves before grappling is set and without a cooldown, so a miss does not hold back the next
    // throw.
    if (!target) {
        PlayerReport::Note("web missed", {{"reason", "no target"}});
        return;
    }
    grappling = true;
    engine::LineRenderer* line = lineRenderer();
    const std::string& tag = target->tag();
    if (tag == "Wall") {
        PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
        WallClimbingController* climbing = p ? p->wallClimbingController.get() : nullptr;
        if (line) line->SetPositionCount(2);
        // On a wall the climbing controller's hit point comes first; the mode controller's own is
        // used only when there is no climbing controller. The point is stored before
        // WebHittedToWall, so GetGrapplePoint is already current for whatever that call sets off.
        grapplePoint = climbing ? climbing->hittedPosition : mode->hittedPosition;
        NoteThrow(target, grapplePoint);
        mode->WebHittedToWall();
    } else if (tag == "Vehicle" || tag == "Enemy" || tag == "Drageable") {
        if (line) line->SetPositionCount(2);
        grapplePoint = mode->dragableHittedPosition;
        NoteThrow(target, grapplePoint);
        mode->WebHittedToDrageable();
    }
    if (line) {
        line->SetEnabled(true);
        // Point 1 is the fixed far end and is written once here; point 0 is left to LateUpdate.
        // The count is tested because only the tag branches above give the line its two points.
        if (line->positionCount() >= 2) line->SetPosition(1, grapplePoint);
    }
}

void Grappling::StopGrapple() {
    if (!grappling) return;
    grappling = false;
    grapplingCdTimer = grapplingCd;
    if (engine::LineRenderer* line = lineRenderer()) {
        line->SetPositionCount(0);
        line->SetEnabled(false);
    }
    PlayerReport::Note("web dropped");
}

void Grappling::Update() {
    // The timer may end just below zero: 0.01 less a frame of 0.016 gives -0.006, which the "> 0"
    // tests take as finished.
    if (grapplingCdTimer > 0.f) grapplingCdTimer -= engine::Time::deltaTime();
}

void Grappling::LateUpdate() {
    engine::LineRenderer* line = grappling ? lineRenderer() : nullptr;
    engine::Transform* hand = handObjectReference();
    // The line follows the moving hand.
    if (line && hand && line->positionCount() > 0) line->SetPosition(0, hand->position());
}
