#pragma once
// The physics controller of every four-wheeled vehicle (the player's car, traffic, police,
// parked cars). It makes one wheel collider per wheel on creation and, every physics step,
// takes the input of whoever drives (the traffic driver's status decides), runs the gearbox,
// the engine, the brakes, the speed-dependent steering, the slip model that rewrites the
// tyre friction, the nitro, and near the player the lights, sounds, surface effects and the
// wheel meshes' suspension.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "vehicles/WheeledVehicleControl.hpp"

#include <array>
#include <vector>

namespace engine {
class AudioSource;
class Collider;
class Light;
class ParticleSystem;
class Rigidbody;
class Transform;
class WheelCollider;
struct Collision;
}  // namespace engine
class AIVehicle;
class VehicleScriptsContainer;

struct ConnectWheel {
    SKY_RECORD(ConnectWheel)
public:
    bool frontWheelDrive = true;
    engine::Ref<engine::Transform> frontRight;
    engine::Ref<engine::Transform> frontLeft;
    bool backWheelDrive = true;
    engine::Ref<engine::Transform> backRight;
    engine::Ref<engine::Transform> backLeft;
};

struct WheelSetting {
    SKY_RECORD(WheelSetting)
public:
    float Radius = 0.4f;
    float Weight = 1000;
    float Distance = 0.2f;
};

struct CarWheels {
    SKY_RECORD(CarWheels)
public:
    ConnectWheel wheels;
    WheelSetting setting;
};

struct CarLights {
    SKY_RECORD(CarLights)
public:
    std::vector<engine::Ref<engine::Light>> brakeLights;
    std::vector<engine::Ref<engine::Light>> reverseLights;
};

struct CarSounds {
    SKY_RECORD(CarSounds)
public:
    float engineIdleSoundValue = 0.25f;
    engine::Ref<engine::AudioSource> IdleEngine;
    engine::Ref<engine::AudioSource> crash;
    engine::Ref<engine::AudioSource> horn;
    engine::Ref<engine::AudioSource> nitro;
    engine::Ref<engine::AudioSource> closeDoor;
    engine::Ref<engine::AudioSource> openDoor;
};

struct CarParticles {
    SKY_RECORD(CarParticles)
public:
    engine::TemplateRef brakeParticlePerfab;
    bool doUseParticles = true;
    bool particlesState = true;
    engine::Ref<engine::ParticleSystem> shiftParticle1;
    engine::Ref<engine::ParticleSystem> shiftParticle2;
};

struct CarSetting {
    SKY_RECORD(CarSetting)
public:
    engine::Ref<engine::Transform> carSteer;
    std::vector<HitGround> hitGround;
    float springs = 25000;
    float dampers = 1500;
    float carPower = 120;
    float shiftPower = 150;
    float brakePower = 8000;
    float maxSteerAngle = 25;
    float shiftDownRPM = 1500;
    float shiftUpRPM = 2500;
    float idleRPM = 500;
    float stiffness = 2;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    float LimitBackwardSpeed = 60;
    float LimitForwardSpeed = 220;
};

class VehicleControl : public WheeledVehicleControl {
    SKY_COMPONENT(VehicleControl, WheeledVehicleControl)
public:
    // One wheel at run time, built on creation.
    struct WheelComponent {
        engine::Ref<engine::Transform> wheel;
        engine::Ref<engine::WheelCollider> collider;
        engine::Vector3 startPos{0, 0, 0};
        float rotation = 0;
        float rotation2 = 0;
        float maxSteer = 0;
        bool drive = false;
        float pos_y = 0;
    };

    engine::Ref<engine::Transform> COMPosition;
    CarWheels carWheels;
    CarLights carLights;
    CarSounds carSounds;
    CarParticles carParticles;
    CarSetting carSetting;

    float lastSpeed = -10;
    bool carOff = true;
    bool isCrashed = false;
    float slip2 = 0;
    engine::Vector3 steerCurAngle{0, 0, 0};
    // Front right, front left, back right, back left.
    std::array<WheelComponent, 4> wheels;
    std::vector<engine::Ref<engine::WheelCollider>> wheelColliders;
    engine::Ref<engine::Collider> previousCollision;
    engine::Ref<VehicleControl> vehicleControlOnCollision;
    float breakIntensity = 2;
    float reverseIntensity = 2;

    const std::vector<engine::Ref<engine::WheelCollider>>& GetWheelColliders();
    // Heavy damage: the seat is emptied (a seated driver dies) and nobody drives.
    void Crashed();
    void RecoverFromCrash() { isCrashed = false; }
    void RemoveDriverFromVehicle();

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

protected:
    const std::vector<float>& Gears() const override { return carSetting.gears; }
    const char* DrivenNote() const override { return "car driven"; }
    bool AutomaticGear() const override { return carSetting.automaticGear; }

private:
    void SetWheelComponent(int index, engine::Transform* mesh, float maxSteer, bool drive);
    void Lights();
    void WheelPass(float dt, float& sampleSum, int& sampleCount) override;
    engine::Rigidbody* Body();

    engine::Ref<engine::Rigidbody> body_;
};
