#pragma once
// The tank's turret and barrel: while the player drives the tank, the turret is turned by
// torque toward the point the camera looks at and the barrel points along the camera's view.
// It only aims; firing is not its part.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine
class VehicleScriptsContainer;

class TankBarrelController : public engine::Component {
    SKY_COMPONENT(TankBarrelController, engine::Component)
public:
    engine::Ref<VehicleScriptsContainer> VehicleScriptsContainerInstance;
    // Tunables the aiming does not read.
    float horizontalSensitivity = 0.05f;
    float verticalSensitivity = 0.15f;
    engine::Ref<engine::Transform> mainGun;
    engine::Ref<engine::Rigidbody> mainGunRigid;
    engine::Ref<engine::Transform> barrel;
    engine::Ref<engine::Transform> barrelOut;
    float minimumElevationLimit = 10;
    float maximumElevationLimit = 25;
    float steerInput = 0;
    float elevatorInput = 0;
    int rotationTorque = 1000;
    // The aim point, "Located Target", made with the component.
    engine::Ref<engine::Transform> locatedTarget;
    float rotationVelocity = 0;
    float rotationOfTheGun = 0;
    float shootingRange = 100;

    void Inputs();
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    bool DrivenByPlayer() const;
    float reportTimer_ = 0;
};
