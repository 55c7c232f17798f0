#pragma once
// The whole helicopter: its flight on a physics body (the touch axes steer it while the player
// flies, the camera sets its heading), the ground check that parks it, and its damage, which
// follows the car's: smoke stages, destruction 4 s after heavy damage with a pooled wreck, the
// pilot's death, kills for the wanted level.
#include "core/base/EnumsClass.hpp"
#include "engine/Math.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/Reflect.hpp"
#include "player/DamageObject.hpp"
#include "player/IDamagable.hpp"
#include "player/IHelicopter.hpp"
#include "population/PopulationEnums.hpp"

#include <vector>

namespace engine {
class Animator;
class Rigidbody;
class Transform;
struct Collision;
}  // namespace engine
namespace Drakmor {
class WeaponController;
}
class HealthSystem;
class VehicleExplosionForce;
class VehicleScriptsContainer;

class HelicopterControls : public engine::Component, public IDamagable<DamageObject>, public IHelicopter {
    SKY_COMPONENT(HelicopterControls, engine::Component)
public:
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Animator> animator;
    engine::Vector3 m_Move{0, 0, 0};
    bool isSprinting = false;
    float upDown = 0;
    // Speed factors: the target velocity is the factor times the physics step.
    float walkSpeed = 3;
    float runSpeed = 6;
    float speedChangeDelta = 6;
    float turnSpeed = 10;
    float lookUpOrDownValue = 0;
    engine::Ref<engine::Transform> sitPoint;
    engine::Ref<engine::Transform> cameraLookAtTarget;
    // Player while the player flies it.
    VehicleStatus vehicleStatus = VehicleStatus::EmptyOff;
    engine::Ref<Drakmor::WeaponController> weaponController;
    float tiltAngle = 20;
    float forwardTiltAngle = 20;
    engine::Vector3 cameraDirection{0, 0, 0};
    engine::Quaternion targetRotation{1, 0, 0, 0};
    float rigidBodyVelocityRotationThreashhold = 0.2f;
    bool isGrounded = false;
    float groundCheckDistance = 0.1f;
    uint32_t groundLayer = 0;
    engine::Ref<engine::Transform> transformToThrowRayCast;
    float distanceFromGround = 0;
    engine::RaycastHit hit;
    engine::Vector2 inputDirection{0, 0};
    engine::Ref<HealthSystem> healthSystem;
    engine::Ref<engine::Animator> hitAnimator;
    int OnDeathKillCountToAdd = 2;
    bool isCrashedEventSent = false;
    bool isVehicleExtremelyDamagedEventSent = false;
    bool isVehicleDestroyedEventSent = false;
    engine::RoutineHandle PostExtremeDamageCoroutine;
    engine::Ref<engine::GameObject> runtimeDestroyedObject;
    engine::Ref<VehicleExplosionForce> runTimeVehicleExplosionForce;
    engine::Ref<VehicleScriptsContainer> collidedVehicleScriptsContainer;
    float maxWaitTimeBetweenCollision = 1;
    float lastCollisionTime = 0;
    // Indexed by SmokeEffectType.
    std::vector<engine::Ref<engine::GameObject>> smokeObjectList{3};
    int destroyedVehicleEffectNumber = 73;
    // How far below the helicopter its wreck is put (the wreck's pivot is at its skids).
    static constexpr float kWreckDrop = 2.688834f;

    // Gunfire and blasts: the damage off its own health, then its hit animation.
    void Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor, const engine::Vector3& pointOfHit,
             bool doKnockBack = false) override;
    HealthSystem* Health() const override { return healthSystem.get(); }
    bool IsFlownByPlayer() const override { return vehicleStatus == VehicleStatus::Player; }
    // A close-combat blow, as a car takes it, then the hit animation.
    void Hit(const DamageObject& DO, bool isDamageByPlayer) override;
    // With the player flying it: the player's death at the helicopter's place.
    void IfPlayerIsInVehicleThenKillItFirst();

    // Gravity back on for a helicopter left in the air; called by name after the pilot got off.
    // A pilot back on board in the meantime keeps it off.
    void SetGravity();
    // Casts the ground ray; true on a hit.
    bool IsGrounded();
    void SetIsGrounded(bool value);
    void Move(engine::Vector3 move, float upDownInput);
    void ApplyExtraTurnRotation();
    void EnableSmokeEffect(SmokeEffectType type);

    void OnHealthChange(float amount, bool byPlayer);
    void Death(bool byPlayer);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void TurnLevel();
    // A player seated, boarding or getting off is put back in the world beside it.
    void DropPlayerAboard();
    void Destroyed();
    engine::Routine PostExtremeDamage(bool byPlayer);
    engine::Json Detail() const;
    HealthSystem* listened_ = nullptr;
    float reportTimer_ = 0;
};
