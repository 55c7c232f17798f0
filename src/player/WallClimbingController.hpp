#pragma once
// Wall climbing: after a web line hits a wall the player is pulled along it to the hit point,
// sticks to the wall and climbs by the climbing animations' root motion, steered by the
// stick. Four short rays from the body keep the player on the wall: they face it, follow it
// round outer corners, start the climb over the top once the head is past the edge and drop
// the player off where the wall ends. Live only in climbing mode.
#include "core/input/InputsHandler.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <string>
#include <vector>

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

class Grappling;
class PlayerAdvanceController;
class UnitAnimator;

class WallClimbingController : public engine::Component {
    SKY_COMPONENT(WallClimbingController, engine::Component)
public:
    float rotationSpeed = 15.f;
    // The speed that counts as 1 in "MovementSpeedScaledToOne".
    float walkSpeed = 3.f;
    // Pull speed factor: the body's speed is ropeSpeed x the physics step (26 m/s at 0.02 s).
    float ropeSpeed = 1300.f;
    // Nothing sets it; when true, the climbing movement and the stick are ignored.
    bool isDead = false;
    uint32_t CollisionLayer = 1;
    engine::Ref<UnitAnimator> _animator;
    engine::Ref<Grappling> _grapplingComponent;
    std::vector<int> layersToEnable;
    bool isAnimatorLayerSetted = false;
    // Holding on to the wall; false while being pulled.
    bool IsWallClimbing = false;
    // Where the web hit the wall; the web button writes them.
    engine::Vector3 hittedPosition{0, 0, 0};
    engine::Vector3 hittedNormal{0, 0, 0};
    engine::Vector2 inputDirection{0, 0};
    engine::Ref<engine::Transform> headRaycastPoint;
    engine::Ref<engine::Transform> footRaycastPoint;
    engine::Ref<engine::Transform> rightRaycastPoint;
    engine::Ref<engine::Transform> leftRaycastPoint;
    engine::RaycastHit hit;
    bool stopWallDetectionRayCasting = false;
    bool isHeadRayCast = false;
    bool isFootRayCast = false;
    bool isRightRayCast = false;
    bool isRightExtraRayCast = false;
    bool isLeftRayCast = false;
    bool isLeftExtraRayCast = false;
    engine::Vector3 fixedVelocity{0, 0, 0};
    bool updateVelocity = false;
    float rigidBodyVelocityRotationThreashhold = 0.2f;

    static constexpr float kRayLength = 1.f;
    static constexpr float kPullByVelocity = 5.f;
    static constexpr float kStickDistance = 2.f;
    static constexpr float kWallGap = 0.5f;

    UnitAnimator* animator();
    Grappling* grapplingComponent();

    // A wall rather than a floor: a unit normal's y at most 0.75.
    static bool CheckNormals(const engine::Vector3& hitNormalVector) {
        return hitNormalVector.y <= 0.75f || hitNormalVector.y > 1.1f;
    }
    // Off the wall and out of climbing mode.
    void ResetClimbingControl();
    // Off the wall, still in climbing mode (a new throw pulls the player to the next point).
    virtual void ResetClimbingControlInBetween();
    // The end of the jump off the wall.
    void StopWallClimbing();
    // The end of the climb over the top: a step onto the roof, out of climbing mode.
    void ClimbToTopEnd();
    // A velocity from the animation hub, applied at the end of the next physics step.
    void SetVelocityFromAnimator(const engine::Vector3& velocity);

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    void OnDirection(engine::Vector2 direction, bool doubleTap);
    void OnButton(const std::string& action, BUTTONSTATE state);
    void PullStep();
    void StickToWall();
    void HoldStep();
    void CastWallRays();
    void ClimbingMovement();
    // Turns the player to face a hit (forward = the negated normal).
    void Face(const engine::Vector3& normal);
    void PlaceAt(const engine::Vector3& point);
    void SetHubBool(const char* name, bool value);
    void SetAnimatorBool(const char* name, bool value);
    void ResetAnimatorTrigger(const char* name);
    PlayerAdvanceController* Mode() const;
    engine::Rigidbody* Body() const;
};
