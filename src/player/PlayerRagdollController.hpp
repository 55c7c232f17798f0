#pragma once
// The player as a limp ragdoll and back. A crash throws the player out of a vehicle: the
// ragdoll flies off with the vehicle's speed, time slows, the camera follows the pelvis, and
// 3 s later the character gets up into close combat. A dead player's ragdoll stays, and the
// death cancels a wake-up still pending.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

class PlayerCharacterScriptsContainer;

class PlayerRagdollController : public engine::Component {
    SKY_COMPONENT(PlayerRagdollController, engine::Component)
public:
    std::vector<engine::Ref<engine::Rigidbody>> Rigidbodys;
    std::vector<engine::Ref<engine::Collider>> Colliders;
    engine::Ref<engine::Rigidbody> pelvis;
    engine::Vector3 fixedVelocity{0, 0, 0};
    bool updateVelocity = false;
    float _forceMultiplyer = 5.f;
    bool ragdollInProgress = false;

    static constexpr float kWakeDelay = 3.f;
    static constexpr float kSlowMotion = 5.f;

    // Thrown out of a vehicle: limp, slow motion, the camera on the pelvis, the push, and the
    // wake-up 3 s of game time later.
    void EnableRagdoll(VehicleType vehicleType, engine::Rigidbody* vehicleBody);
    // Limp: ragdoll bodies simulated, their colliders on, the animator, capsule and main body off.
    void EnableRagdoll();
    // The dead player's ragdoll: no wake-up.
    virtual void EnableDeathFinalRagdoll();
    void EnableRagdollEditor() { EnableDeathFinalRagdoll(); }
    // The wake-up: the character stands where the pelvis lay and goes back to close combat.
    void DisableRagdoll();
    // A wake-up still pending is dropped (the player died meanwhile).
    void CancelWakeUp();
    void DisableControls();
    // The end of the wake-up animation: control back, unit state IDLE.
    void EnableControls();
    void SetAnimatorLayer(const std::vector<int>& layers);
    void AddForceToPelvisFourWheeler(const engine::Rigidbody* vehicleBody);
    void AddForceToPelvisTwoWheeler(const engine::Rigidbody* vehicleBody);
    void SetVelocity(const engine::Vector3& velocity);
    // (vehicle x x _forceMultiplyer, 1, vehicle z x _forceMultiplyer).
    engine::Vector3 ThrowVelocity(const engine::Vector3& vehicleVelocity) const;
    static PlayerCharacterScriptsContainer* PCSCInstance();

    void Awake() override;
    void FixedUpdate() override;

private:
    // The bones' rest pose: the engine's animator does not pose bones, so the wake-up puts
    // the limbs back itself.
    struct RestPose {
        engine::Ref<engine::Transform> bone;
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    std::vector<RestPose> rest_;
    void PointCameraAtPelvis(bool setState);
    void RestoreRestPose();
    void Note(const char* what);
};
