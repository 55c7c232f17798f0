#pragma once
// The physics controller of every two-wheeled vehicle (motorbikes, scooters, the cycle). It
// shares the car's engine, gearbox, input and nitro; its own are the two wheels on axles with
// per-wheel tyre settings, a body kept upright by the physics (its roll is frozen and snapped
// back every frame) while only the visible body leans into turns and lifts its front in a
// wheelie, a crash mode in which the wheels become plain colliders, and rear-wheel drive.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "vehicles/WheeledVehicleControl.hpp"

#include <array>
#include <vector>

namespace engine {
class AudioSource;
class ParticleSystem;
class Rigidbody;
class Transform;
class WheelCollider;
struct Collision;
}  // namespace engine
class AIVehicle;
class VehicleScriptsContainer;

struct BikeConnectWheel {
    SKY_RECORD(BikeConnectWheel)
public:
    engine::Ref<engine::Transform> wheelFront;
    engine::Ref<engine::Transform> wheelBack;
    engine::Ref<engine::Transform> AxleFront;
    engine::Ref<engine::Transform> AxleBack;
};

struct WheelFrictionCurve_Overide {
    SKY_RECORD(WheelFrictionCurve_Overide)
public:
    float m_ExtremumSlip = 0.4f;
    float m_ExtremumValue = 1;
    float m_AsymptoteSlip = 0.8f;
    float m_AsymptoteValue = 0.5f;
    float m_Stiffness = 1.2f;
};

struct CustomWheelSettings {
    SKY_RECORD(CustomWheelSettings)
public:
    CustomWheelSettings();
    float Radius = 0.3f;
    float Weight = 1000;
    float Distance = 0.2f;
    WheelFrictionCurve_Overide forwardFriction;
    WheelFrictionCurve_Overide sidewaysFriction;
};

struct BikeWheelSetting {
    SKY_RECORD(BikeWheelSetting)
public:
    // Front, then back.
    std::vector<CustomWheelSettings> customWheelSettings{CustomWheelSettings(), CustomWheelSettings()};
};

struct BikeWheels {
    SKY_RECORD(BikeWheels)
public:
    BikeConnectWheel wheels;
    BikeWheelSetting setting;
};

struct BikeLights {
    SKY_RECORD(BikeLights)
public:
    std::vector<engine::Ref<engine::GameObject>> brakeLights;
};

struct BikeSounds {
    SKY_RECORD(BikeSounds)
public:
    float engineIdleSoundValue = 0.2f;
    engine::Ref<engine::AudioSource> IdleEngine;
    engine::Ref<engine::AudioSource> horn;
    engine::Ref<engine::AudioSource> crash;
    engine::Ref<engine::AudioSource> nitro;
};

struct BikeParticles {
    SKY_RECORD(BikeParticles)
public:
    engine::TemplateRef brakeParticlePrefab;
    bool doUseParticles = true;
    bool particlesState = true;
    engine::Ref<engine::ParticleSystem> shiftParticle1;
    engine::Ref<engine::ParticleSystem> shiftParticle2;
};

struct BikeSetting {
    SKY_RECORD(BikeSetting)
public:
    std::vector<HitGround> hitGround;
    engine::Ref<engine::Transform> MainBody;
    engine::Ref<engine::Transform> bikeSteer;
    float maxWheelie = 40;
    float speedWheelie = 30;
    float slipBrake = 3;
    float springs = 35000;
    float dampers = 4000;
    float bikePower = 120;
    float shiftPower = 150;
    float brakePower = 8000;
    engine::Vector3 shiftCentre{0, -0.6f, 0};
    float maxSteerAngle = 30;
    float maxTurn = 1.5f;
    float shiftDownRPM = 1500;
    float shiftUpRPM = 4000;
    float idleRPM = 700;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    float LimitBackwardSpeed = 60;
    float LimitForwardSpeed = 220;
};

class BikeControl : public WheeledVehicleControl {
    SKY_COMPONENT(BikeControl, WheeledVehicleControl)
public:
    struct WheelComponent {
        engine::Ref<engine::Transform> wheel;
        engine::Ref<engine::Transform> axle;
        engine::Ref<engine::WheelCollider> collider;
        engine::Vector3 startPos{0, 0, 0};
        float rotation = 0;
        float maxSteer = 0;
        bool drive = false;
        float pos_y = 0;
    };

    engine::Ref<engine::Transform> COMTransform;
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    BikeSetting bikeSetting;
    // Colliders placed in the scene keep their tuning; without them the bike makes its own.
    std::vector<engine::Ref<engine::WheelCollider>> wheelColliders;

    bool crash = false;
    bool grounded = true;
    bool bikeOff = true;
    bool shifting = false;
    float steer2 = 0;
    float MotorRotation = 0;
    float flipRotate = 0;
    float Wheelie = 0;
    engine::Quaternion SteerRotation{1, 0, 0, 0};
    engine::Quaternion deltaRotation1{1, 0, 0, 0};
    engine::Quaternion deltaRotation2{1, 0, 0, 0};
    engine::Ref<engine::AudioSource> wheelAudioSource;
    // Front, then back.
    std::array<WheelComponent, 2> wheels;

    const std::vector<engine::Ref<engine::WheelCollider>>& GetWheelColliders();
    // Crash mode: the seat stops holding its rider; the traffic status stays.
    void Crashed();
    void RecoverFromCrash() { crash = false; }

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

protected:
    const std::vector<float>& Gears() const override { return bikeSetting.gears; }
    const char* DrivenNote() const override { return "bike driven"; }
    bool AutomaticGear() const override { return bikeSetting.automaticGear; }

private:
    engine::Rigidbody* Body();
    void WheelPass(float dt, float& sampleSum, int& sampleCount) override;
};
