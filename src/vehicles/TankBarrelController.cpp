/*
 * Turns the camera's view into turret torque and a barrel direction while the tank's status is
 * Player. Each frame Update moves the aim point and Inputs reduces it to steerInput, a smoothed
 * left/right demand; FixedUpdate then applies that demand as torque on the turret body. The barrel
 * skips this chain and takes the camera's direction at once, so it can lead a turret that is still
 * turning.
 */
#include "vehicles/TankBarrelController.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/VehicleReport.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(TankBarrelController) {
    using T = TankBarrelController;
    r.Field("VehicleScriptsContainerInstance", &T::VehicleScriptsContainerInstance);
    r.Field("horizontalSensitivity", &T::horizontalSensitivity);
    r.Field("verticalSensitivity", &T::verticalSensitivity);
    r.Field("mainGun", &T::mainGun);
    r.Field("mainGunRigid", &T::mainGunRigid);
    r.Field("barrel", &T::barrel);
    r.Field("barrelOut", &T::barrelOut);
    r.Field("minimumElevationLimit", &T::minimumElevationLimit);
    r.Field("maximumElevationLimit", &T::maximumElevationLimit);
    r.Field("rotationTorque", &T::rotationTorque);
    r.Field("shootingRange", &T::shootingRange);
}

namespace {
// Prefers the camera rig's camera and falls back to the engine's main one. The result can be null,
// so callers test it.
engine::Transform* MainCamera() {
    CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr;
    engine::Camera* camera = rig ? rig->mainCamera.get() : nullptr;
    if (!camera) camera = engine::Camera::main();
    return camera ? camera->transform() : nullptr;
}
}  // namespace

void TankBarrelController::Awake() {
    if (!locatedTarget) locatedTarget = engine::GameObject::Create("Located Target")->transform();
}

// The aim point was created as an object of its own and not parented to the tank here, so it is
// destroyed explicitly.
void TankBarrelController::OnDestroy() {
    if (locatedTarget) engine::Destroy(locatedTarget->gameObject());
}

bool TankBarrelController::DrivenByPlayer() const {
    const VehicleScriptsContainer* tank = VehicleScriptsContainerInstance.get();
    return tank && tank->aIVehicle && tank->aIVehicle->vehicleStatus == VehicleStatus::Player;
}

void TankBarrelController::Inputs() {
    if (!mainGun || !locatedTarget) return;
    // In the turret's own space, x over length is the sideways share of the direction, from -1 to
    // 1. A target at (30, 0, 40) has length 50 and gives 0.6.
    const engine::Vector3 p = mainGun->InverseTransformPoint(locatedTarget->position());
    const float length = engine::Magnitude(p);
    const float target = length > 1e-6f ? p.x / length : 0.f;
    // Closes part of the gap each frame: at 0.02 s the factor is 0.3, so 0 moves to 0.18 for a
    // target of 0.6. The cap at 1 stops a long frame from overshooting.
    steerInput += (target - steerInput) * std::min(1.f, std::max(0.f, 15.f * engine::Time::deltaTime()));
}

void TankBarrelController::Update() {
    if (!DrivenByPlayer()) return;
    engine::Transform* camera = MainCamera();
    if (camera && locatedTarget) locatedTarget->SetPosition(camera->position() + shootingRange * camera->forward());
    Inputs();
    reportTimer_ -= engine::Time::deltaTime();
    if (reportTimer_ > 0 || !mainGun) return;
    // At most one report a second; the timer starts at 0, so the first driven frame with a turret
    // reports.
    reportTimer_ = 1.f;
    const engine::Vector3 aim = camera ? camera->forward() : engine::Vec3::forward;
    const engine::Vector3 gun = mainGun->forward();
    const engine::Vector3 bore = barrel ? barrel->forward() : gun;
    const engine::Vector3 hull = transform()->forward();
    // Both yaws are measured from the hull's heading on the horizontal plane, so their difference
    // shows how far the turret trails the camera.
    VehicleReport::Note("tank aimed", gameObject(),
                        {{"steerInput", steerInput},
                         {"turretYaw", engine::SignedAngle(engine::ProjectOnPlane(hull, engine::Vec3::up),
                                                           engine::ProjectOnPlane(gun, engine::Vec3::up), engine::Vec3::up)},
                         {"aimYaw", engine::SignedAngle(engine::ProjectOnPlane(hull, engine::Vec3::up),
                                                        engine::ProjectOnPlane(aim, engine::Vec3::up), engine::Vec3::up)},
                         {"barrelToAim", engine::Angle(bore, aim)}});
}

void TankBarrelController::FixedUpdate() {
    if (!DrivenByPlayer()) return;
    if (mainGunRigid && mainGun)
        mainGunRigid->AddTorque(mainGun->up() * (steerInput * static_cast<float>(rotationTorque)), engine::ForceMode::Acceleration);
    if (barrel) {
        // Using the turret's up axis makes the barrel roll with the tank on a slope.
        if (engine::Transform* camera = MainCamera()) barrel->SetRotation(engine::LookRotation(camera->forward(), mainGun ? mainGun->up() : engine::Vec3::up));
    }
}
