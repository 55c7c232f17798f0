#pragma once
// The web shooter: a line from the hand to the point the web aim found. A line on a wall
// hands the player to wall climbing, a line on a vehicle, an enemy or a draggable prop
// starts the pull that yanks it over (both through the mode controller). A short cooldown
// follows each line taken down.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class LineRenderer;
class Transform;
}  // namespace engine

class PlayerAdvanceController;

class Grappling : public engine::Component {
    SKY_COMPONENT(Grappling, engine::Component)
public:
    // Layers the web aim's ray can hit.
    uint32_t whatIsGrappleable = 0;
    float maxGrappleDistance = 150.f;
    engine::Vector3 grapplePoint{0, 0, 0};
    float grapplingCd = 0.01f;
    float grapplingCdTimer = 0.f;
    bool grappling = false;
    engine::RoutineHandle lastCoroutine;

    // Stops the throw under way, if any, and starts a new one.
    virtual void ThrowWeb();
    // Puts the line out towards the web aim's target (nothing during the cooldown).
    void StartGrapple();
    // Takes the line down and starts the cooldown; nothing when no line is out.
    virtual void StopGrapple();
    bool IsGrappling() const { return grappling; }
    engine::Vector3 GetGrapplePoint() const { return grapplePoint; }

    engine::Transform* cameraTransform() const;
    engine::Transform* handObjectReference() const;
    engine::LineRenderer* lineRenderer() const;

    void Update() override;
    void LateUpdate() override;

private:
    engine::Routine ThrowRoutine();
    PlayerAdvanceController* Mode() const;
};
