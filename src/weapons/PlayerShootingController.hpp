/*
 * Declares the state and tuning that the shooting-mode body carries from frame to frame, with
 * small inline accessors around it. A jump in progress is a plain flag that turnSpeed reads to
 * choose a turning speed and CancelJump drops. Ground contact is likewise a stored value:
 * IsGrounded returns whatever was last written to _isGrounded and probes nothing itself. The body,
 * the unit state and the main camera are not kept as fields but reached through the private
 * accessors.
 */
#pragma once
// Shooting mode on foot: walks, runs and jumps the body, turns it toward the camera's shooting
// point, switches between the plain shooting camera and the aiming camera, raises the aiming
// flag the guns read and feeds the animator the movement and aim parameters.
#include "core/base/EnumsClass.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "player/UnitState.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Rigidbody;
class CapsuleCollider;
class Slider;
class Text;
class Transform;
}  // namespace engine

class PlayerCharacterScriptsContainer;
// Named below only inside a Ref, so a forward declaration is enough; an inline body that used its
// members would need the full header.
class PlayerGunsBaseInformation;

class PlayerShootingController : public engine::Component {
    SKY_COMPONENT(PlayerShootingController, engine::Component)
public:
    float walkSpeed = 3;
    float runSpeed = 6;
    float JumpForce = 8;
    float rotationSpeed = 15;
    float rotationSpeedInAim = 80;
    float jumpRotationSpeed = 30;
    float lookAheadDistance = 0.2f;
    float landRecoveryTime = 0.1f;
    float landTime = 0;
    uint32_t CollisionLayer = 0;
    uint32_t WallsLayer = 0;
    std::string jumpUpVoice, jumpLandVoice;
    engine::Vector2 inputDirection{0, 0};
    bool jumpInProgress = false;
    bool isDead = false;
    bool JumpNextFixedUpdate = false;
    // Differs from MovementStates in one entry: HIT is listed here and not there. A change to one
    // list does not carry over to the other.
    std::vector<UNITSTATE> RotationStates{UNITSTATE::IDLE, UNITSTATE::WALK,     UNITSTATE::RUN,    UNITSTATE::JUMPING,
                                          UNITSTATE::JUMPKICK, UNITSTATE::LAND, UNITSTATE::DEFEND, UNITSTATE::HIT};
    std::vector<UNITSTATE> MovementStates{UNITSTATE::IDLE,     UNITSTATE::WALK, UNITSTATE::RUN,   UNITSTATE::JUMPING,
                                          UNITSTATE::JUMPKICK, UNITSTATE::LAND, UNITSTATE::DEFEND};
    std::vector<int> layersToEnable;
    bool isChangeInCameraMode = false;
    engine::Ref<engine::Slider> horizontalAimSensitivity;
    engine::Ref<engine::Text> horizontalAimSensitivityText, rotationSpeedFromTouch;
    float tempAimRotation = 0;
    CameraState tempCameraStateToSet = CameraState::TPSimpleCamera;
    engine::Ref<PlayerGunsBaseInformation> playerGunsBaseInformation;
    bool isAiming = true;
    float lookUpOrDownValue = 0;
    float aimResetTime = 1;
    float timeLastAim = 0;
    // Starts false, so IsGrounded answers false until the flag is first set.
    bool _isGrounded = false;

    bool IsRunning() const;
    void SetAim(bool value);
    int GetCurrentWeaponProjectileCount();
    bool IsGrounded() const { return _isGrounded; }
    void SetIsGrounded(bool value) { _isGrounded = value; }
    void Death();
    // Clears this one flag and leaves JumpNextFixedUpdate and _isGrounded as they are; the next
    // turnSpeed call is back at rotationSpeed.
    void CancelJump() { jumpInProgress = false; }
    // With the defaults this gives 30 during a jump and 15 otherwise. rotationSpeedInAim, 80,
    // plays no part here.
    float turnSpeed() const { return jumpInProgress ? jumpRotationSpeed : rotationSpeed; }

    void OnInputEvent(const std::string& buttonName, BUTTONSTATE state);
    void OnDirectionInputEvent(engine::Vector2 direction, bool doubleTap);

    bool IsGroundedCheck();
    bool WallInFront();
    void MoveGrounded();
    void MoveAirborne();
    void Jump();
    void HasLanded();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    PlayerCharacterScriptsContainer* Registry() const;
    engine::Rigidbody* Body() const;
    UNITSTATE State() const;
    void SetState(UNITSTATE state);
    bool InMovementStates() const;
    bool InRotationStates() const;
    void SetBool(const char* name, bool value);
    void SetFloat(const char* name, float value);
    void SetTrigger(const char* name);
    engine::Transform* MainCamera() const;
    engine::Vector3 ViewVelocity(float speed) const;
    bool firstFrameDone_ = false;
};
