/*
 * Pulls the player to a wall and keeps them on it. While IsWallClimbing is false, physics steps
 * move the player toward hittedPosition until StickToWall takes hold; after that HoldStep probes
 * the wall with rays, applies the input and writes a velocity handed in by the animation. Input
 * events store a direction or start a leave, which ends in ResetClimbingControl, either at once or
 * when an animation event calls StopWallClimbing or ClimbToTopEnd. The controllers and the body
 * come from PlayerCharacterScriptsContainer, and work for a missing one is skipped.
 */
#include "player/WallClimbingController.hpp"

#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/Grappling.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitAnimator.hpp"
#include "player/UnitState.hpp"

SKY_DEFINE_COMPONENT(WallClimbingController) {
    using W = WallClimbingController;
    r.Field("rotationSpeed", &W::rotationSpeed);
    r.Field("walkSpeed", &W::walkSpeed);
    r.Field("ropeSpeed", &W::ropeSpeed);
    r.Field("isDead", &W::isDead);
    r.Field("CollisionLayer", &W::CollisionLayer);
    r.Field("_animator", &W::_animator);
    r.Field("_grapplingComponent", &W::_grapplingComponent);
    r.Field("layersToEnable", &W::layersToEnable);
    r.Field("IsWallClimbing", &W::IsWallClimbing);
    r.Field("hittedPosition", &W::hittedPosition);
    r.Field("hittedNormal", &W::hittedNormal);
    r.Field("headRaycastPoint", &W::headRaycastPoint);
    r.Field("footRaycastPoint", &W::footRaycastPoint);
    r.Field("rightRaycastPoint", &W::rightRaycastPoint);
    r.Field("leftRaycastPoint", &W::leftRaycastPoint);
    r.Field("stopWallDetectionRayCasting", &W::stopWallDetectionRayCasting);
    r.Field("rigidBodyVelocityRotationThreashhold", &W::rigidBodyVelocityRotationThreashhold);
    r.Method("ResetClimbingControl", &W::ResetClimbingControl);
    r.Method("ResetClimbingControlInBetween", &W::ResetClimbingControlInBetween);
    r.Method("StopWallClimbing", &W::StopWallClimbing);
    r.Method("ClimbToTopEnd", &W::ClimbToTopEnd);
}

// ---------------------------------------------------------------- parts

UnitAnimator* WallClimbingController::animator() {
    // Returns the UnitAnimator hub, not the engine's Animator. It is kept once found, while Mode
    // and Body ask the registry on every call.
    if (!_animator)
        if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
            _animator = p->unitAnimator.get();
    return _animator.get();
}

Grappling* WallClimbingController::grapplingComponent() {
    if (!_grapplingComponent)
        if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
            _grapplingComponent = p->grapplingComponent.get();
    return _grapplingComponent.get();
}

PlayerAdvanceController* WallClimbingController::Mode() const {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->playerAdvanceController.get() : nullptr;
}

engine::Rigidbody* WallClimbingController::Body() const {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->_rigidBody.get() : nullptr;
}

// Writes through the hub; SetAnimatorBool and ResetAnimatorTrigger below use the registry's own
// animator reference.
void WallClimbingController::SetHubBool(const char* name, bool value) {
    if (UnitAnimator* hub = animator()) hub->SetAnimatorBool(name, value);
}

void WallClimbingController::SetAnimatorBool(const char* name, bool value) {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    if (engine::Animator* a = p ? p->animator.get() : nullptr) a->SetBool(name, value);
}

void WallClimbingController::ResetAnimatorTrigger(const char* name) {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    if (engine::Animator* a = p ? p->animator.get() : nullptr) a->ResetTrigger(name);
}

// ---------------------------------------------------------------- operations

void WallClimbingController::ResetClimbingControl() {
    if (PlayerAdvanceController* mode = Mode()) mode->DisableClimbingMode();
    IsWallClimbing = false;
    stopWallDetectionRayCasting = false;
    SetHubBool("IsWallClimbing", false);
    PlayerReport::Note("wall left");
}

// Clears the same flags as ResetClimbingControl but leaves climbing mode on and writes no note.
// OnButton calls it before stopping the web, then finishes with the full reset.
void WallClimbingController::ResetClimbingControlInBetween() {
    IsWallClimbing = false;
    stopWallDetectionRayCasting = false;
    SetHubBool("IsWallClimbing", false);
}

// Finishes a leave by jump or a broken-off pull. Both animator bools are cleared, so neither is
// still set when the next climb starts.
void WallClimbingController::StopWallClimbing() {
    SetHubBool("JumpFromWall", false);
    ResetClimbingControl();
    SetAnimatorBool("ClimbToTop", false);
}

void WallClimbingController::ClimbToTopEnd() {
    ResetAnimatorTrigger("IsWebHittedWall");
    engine::Transform* t = transform();
    // One unit along the facing carries the player from the wall's face onto its top.
    t->SetPosition(t->position() + engine::SafeNormalize(t->forward()) * 1.f);
    PlayerReport::Note("wall topped");
    ResetClimbingControl();
    SetAnimatorBool("ClimbToTop", false);
}

// Keeps the velocity for HoldStep instead of writing it at once; a second call before that step
// replaces the first.
void WallClimbingController::SetVelocityFromAnimator(const engine::Vector3& velocity) {
    fixedVelocity = velocity;
    updateVelocity = true;
}

// ---------------------------------------------------------------- switching and input

void WallClimbingController::OnEnable() {
    // Both listeners are registered with this as their owner, which is how OnDisable finds them.
    // Left registered, the lambdas would go on using this object after it is disabled or gone.
    InputsHandler::OnInputEvent.AddListener(
        [this](const std::string& action, BUTTONSTATE state) { OnButton(action, state); }, this);
    InputsHandler::onDirectionInputEvent.AddListener(
        [this](engine::Vector2 direction, bool doubleTap) { OnDirection(direction, doubleTap); }, this);
    if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
        if (UnitState* unit = p->unitState.get()) unit->SetState(UNITSTATE::Climbing);
    isAnimatorLayerSetted = false;
}

void WallClimbingController::OnDisable() {
    InputsHandler::OnInputEvent.RemoveListeners(this);
    InputsHandler::onDirectionInputEvent.RemoveListeners(this);
    isAnimatorLayerSetted = false;
}

void WallClimbingController::LateUpdate() {
    if (isAnimatorLayerSetted) return;
    if (PlayerAdvanceController* mode = Mode()) {
        // The fields are filled before UpdateLayers, so that it finds the climbing values. The
        // flag below is set even without a controller, so the setup is not tried again until the
        // next enable.
        mode->stateToSetToAnimator = CurrentPlayerStateEnum::WallClimbing;
        mode->doApplyRootMotion = true;
        mode->layersToEnable = layersToEnable;
        mode->UpdateLayers();
    }
    SetAnimatorBool("Run", false);
    isAnimatorLayerSetted = true;
}

void WallClimbingController::OnDirection(engine::Vector2 direction, bool /*doubleTap*/) {
    const float length = glm::length(direction);
    // (3, 4) becomes (0.6, 0.8). A length up to 1e-5 counts as no input, which also avoids
    // dividing by zero.
    const engine::Vector2 d = length <= 1e-5f ? engine::Vector2(0, 0) : direction / length;
    if (isDead) return;
    if (UnitAnimator* hub = animator()) {
        hub->SetAnimatorFloat("Horizontal", d.x);
        hub->SetAnimatorFloat("Vertical", d.y);
    }
    inputDirection = d;
}

void WallClimbingController::OnButton(const std::string& action, BUTTONSTATE /*state*/) {
    if (action != "Jump") return;
    GameStateController* state = GameStateController::Instance();
    if (IsWallClimbing) {
        // The jump animation ends climbing with its event.
        if (PlayerAdvanceController* mode = Mode()) mode->SetApplyRootMotion(true);
        // With the rays off, HoldStep cannot place the player back on the wall or end the climb
        // while the jump animation plays.
        stopWallDetectionRayCasting = true;
        if (state) state->lastClimbingStopTime = engine::Time::time();
        SetHubBool("JumpFromWall", true);
        PlayerReport::Note("wall jumped off");
        return;
    }
    // Not on the wall yet, so no animation has to finish and the pull is broken off at once. The
    // resets below clear this flag again.
    stopWallDetectionRayCasting = true;
    if (state) state->lastClimbingStopTime = engine::Time::time();
    ResetClimbingControlInBetween();
    if (Grappling* web = grapplingComponent()) web->StopGrapple();
    StopWallClimbing();
}

// ---------------------------------------------------------------- each physics step

void WallClimbingController::FixedUpdate() {
    if (!IsWallClimbing)
        PullStep();
    else
        HoldStep();
}

void WallClimbingController::PullStep() {
    engine::Transform* t = transform();
    const engine::Vector3 at = t->position();
    const float d = glm::distance(at, hittedPosition);
    // Far off, the body is driven by velocity; from kStickDistance up to kPullByVelocity the
    // transform is interpolated; nearer than that, the player is set on the wall.
    if (d >= kPullByVelocity) {
        PlayerAdvanceController* mode = Mode();
        if (mode) mode->SetApplyRootMotion(false);
        const engine::Vector3 direction = engine::SafeNormalize(hittedPosition - at);
        if (mode) mode->TurnToRigidBodyDirection(rigidBodyVelocityRotationThreashhold, false, rotationSpeed);
        if (engine::Rigidbody* body = Body()) {
            // ropeSpeed is scaled by the fixed step: at 0.02, a ropeSpeed of 1000 gives 20 units
            // per second. Changing the step changes the pull with it.
            body->SetVelocity(direction * engine::Time::fixedDeltaTime() * ropeSpeed);
            body->useGravity = false;
        }
    } else if (d >= kStickDistance) {
        // Covers a share of the remaining way equal to the step length: at 0.02, a distance of 0.5
        // shrinks by 0.01.
        t->SetPosition(glm::mix(at, hittedPosition, engine::Mathf::Clamp01(engine::Time::fixedDeltaTime())));
    } else {
        // The gap is measured along the facing held before the turn that follows.
        t->SetPosition(hittedPosition - kWallGap * engine::SafeNormalize(t->forward()));
        if (CheckNormals(hittedNormal)) Face(hittedNormal);
        StickToWall();
    }
}

// Setting IsWallClimbing makes the next FixedUpdate take HoldStep. The speed left from the pull is
// cleared, or the body would keep moving into the wall.
void WallClimbingController::StickToWall() {
    IsWallClimbing = true;
    if (engine::Rigidbody* body = Body()) body->SetVelocity(engine::Vec3::zero);
    SetHubBool("IsWallClimbing", true);
    ResetAnimatorTrigger("IsWebHittedWall");
    if (GameStateController* state = GameStateController::Instance()) state->canShootWeb = false;
    PlayerReport::Note("wall gripped");
}

void WallClimbingController::HoldStep() {
    if (Grappling* web = grapplingComponent()) web->StopGrapple();
    if (!stopWallDetectionRayCasting) CastWallRays();
    // CastWallRays can end the climb, so IsWallClimbing is tested again.
    if (!isDead && IsWallClimbing) ClimbingMovement();
    // Comes last, so that the animation's velocity wins over the zero ClimbingMovement writes
    // without input. The flag makes one hand-over count for one step.
    if (updateVelocity) {
        if (engine::Rigidbody* body = Body()) body->SetVelocity(fixedVelocity);
        updateVelocity = false;
    }
}

void WallClimbingController::Face(const engine::Vector3& normal) {
    // The normal points out of the wall, so the player looks the opposite way. A zero normal gives
    // no direction and leaves the rotation alone.
    const engine::Vector3 forward = -normal;
    if (engine::SqrMagnitude(forward) > 0.f) transform()->SetRotation(engine::LookRotation(forward, engine::Vec3::up));
}

// Measures the gap along the current facing, so a needed turn has to come first.
void WallClimbingController::PlaceAt(const engine::Vector3& point) {
    engine::Transform* t = transform();
    t->SetPosition(point - kWallGap * engine::SafeNormalize(t->forward()));
}

void WallClimbingController::CastWallRays() {
    isRightExtraRayCast = false;
    isLeftExtraRayCast = false;
    // The result goes into the member hit, which isWall and the code after a cast read, so it must
    // be used before the next cast.
    auto cast = [this](const engine::Transform* point, const engine::Vector3& origin, const engine::Vector3& direction) {
        return point && engine::Physics::Raycast(origin, direction, hit, kRayLength, CollisionLayer);
    };
    auto isWall = [this] { return hit.transform && hit.transform->CompareTag("Wall"); };

    const engine::Transform* head = headRaycastPoint.get();
    // The arguments are evaluated before cast can test the point, hence the null checks inside
    // them.
    if (cast(head, head ? head->position() : engine::Vector3{}, head ? head->forward() : engine::Vector3{}) && isWall()) {
        if (CheckNormals(hit.normal)) Face(hit.normal);
        isHeadRayCast = true;
    } else {
        isHeadRayCast = false;
    }

    const engine::Transform* foot = footRaycastPoint.get();
    if (cast(foot, foot ? foot->position() : engine::Vector3{}, foot ? foot->forward() : engine::Vector3{}) && isWall()) {
        // The head ray decides the facing; the foot's normal counts only when the head found no
        // wall.
        if (!isHeadRayCast && CheckNormals(hit.normal)) Face(hit.normal);
        isFootRayCast = true;
        PlaceAt(hit.point);
    } else {
        isFootRayCast = false;
    }

    engine::RaycastHit corner;
    // A side ray that misses looks round the corner: from a metre ahead, back across.
    auto side = [&](const engine::Transform* point, bool& sideHit, bool& extraHit, bool right) {
        if (!point) {
            sideHit = false;
            return;
        }
        // A direct hit on something that is not a wall settles this side, without a look round the
        // corner.
        if (cast(point, point->position(), point->forward())) {
            sideHit = isWall();
            return;
        }
        sideHit = false;
        const engine::Vector3 across = right ? -point->right() : point->right();
        // Take a right-hand point at x = 0.5, z = 0 that faces +z with its right toward +x: the
        // second ray starts at x = 0.5, z = 1 and runs toward -x, so it can meet a face lying
        // round that edge.
        if (cast(point, point->position() + engine::SafeNormalize(point->forward()), across)) {
            extraHit = true;
            corner = hit;
        }
    };
    // The left side runs second, so its corner is the one kept when both sides find one.
    side(rightRaycastPoint.get(), isRightRayCast, isRightExtraRayCast, true);
    side(leftRaycastPoint.get(), isLeftRayCast, isLeftExtraRayCast, false);

    // The order of these tests is the priority: head contact keeps the climb, the foot alone means
    // the top, a direct side hit changes nothing, a corner turns the player, and no contact at all
    // ends the climb.
    if (isHeadRayCast) return;
    if (isFootRayCast) {
        // The head is past the edge: the climb over the top plays; its end event finishes it.
        SetAnimatorBool("ClimbToTop", true);
        stopWallDetectionRayCasting = true;
        PlayerReport::Note("wall top reached");
        return;
    }
    if (isLeftRayCast || isRightRayCast) return;
    if (isRightExtraRayCast || isLeftExtraRayCast) {
        Face(corner.normal);
        PlaceAt(corner.point);
        PlayerReport::Note("wall corner turned");
        return;
    }
    ResetClimbingControl();
}

void WallClimbingController::ClimbingMovement() {
    engine::Rigidbody* body = Body();
    UnitAnimator* hub = animator();
    if (inputDirection != engine::Vector2(0, 0)) {
        if (PlayerAdvanceController* mode = Mode()) mode->SetApplyRootMotion(true);
        const float speed = body ? engine::Magnitude(body->velocity()) : 0.f;
        if (hub) {
            hub->SetAnimatorFloat("MovementSpeed", speed);
            // A speed of 1.5 with walkSpeed 3 gives 0.5; a walkSpeed of 0 gives 0 instead of a
            // division by zero.
            hub->SetAnimatorFloat("MovementSpeedScaledToOne", walkSpeed != 0.f ? speed / walkSpeed : 0.f);
        }
        // Not used while holding the wall: PullStep passes it to the turn during a pull.
        rigidBodyVelocityRotationThreashhold = 0.2f;
    } else {
        // Keeps a player without input from sliding along the wall.
        if (body) body->SetVelocity(engine::Vec3::zero);
        if (hub) hub->SetAnimatorFloat("MovementSpeed", 0.f);
    }
}
