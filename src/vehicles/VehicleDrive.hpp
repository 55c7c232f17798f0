#pragma once
// What the car and the two-wheeler physics share: the speed unit, the step helpers, the
// gearbox, the engine model, the driver's input, the driven wheel's torque, the wheel's
// surface effect and the per-frame mirrors into the traffic driver.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

#include <array>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class ParticleSystem;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace engine
class AIVehicle;

// One kind of ground under a wheel, matched by the hit collider's tag.
struct HitGround {
    SKY_RECORD(HitGround)
public:
    std::string tag = "street";
    bool grounded = false;
    engine::AudioClipPtr brakeSound;
    engine::AudioClipPtr groundSound;
    engine::Color brakeColor = engine::Color::white();
};

namespace vehicle_drive {

// Speeds of the vehicle physics: 2.7 times the body's speed.
constexpr float kSpeedUnit = 2.7f;

// Plays the source when it has a clip (a vehicle template may leave a sound without one).
void Play(engine::AudioSource* source);

// b when within d of it, else one step of d toward it.
float MoveToward(float a, float b, float d);
// a + (b - a) x clamp(t, 0, 1).
float Blend(float a, float b, float t);

// The gearbox of both controllers. Shifts wait for `shiftDelay` (level time); the manual box
// runs reverse, neutral, 1, 2, ...
struct Gearbox {
    const std::vector<float>& gears;
    bool automatic;
    int& currentGear;
    bool& NeutralGear;
    float& shiftDelay;
    void ShiftUp();
    void ShiftDown();
};

// Reads the driver's input into the control values by the traffic driver's status. In Player:
// the keyboard axes or the touch controls (and the touch driving aid); `readPlayer` false
// leaves them as they are; `crashedKeyboard` clears the keyboard input and eases the steering
// back to 0 by `dt`.
struct Controls {
    float& steer;
    float& accel;
    bool& brake;
    bool& shift;
};
void ReadInput(AIVehicle* driver, Controls c, bool readPlayer, bool crashedKeyboard, float dt);

// The engine: the sampled wheel speed through the gear into `motorRPM` (5200 once above
// 5500) and the drive torque of the gear at that engine speed.
float EngineTorque(float& motorRPM, float sampleSum, int sampleCount, float ratio, float torque,
                   const std::vector<float>& efficiencyTable, float efficiencyTableStep);

// Motor (and limit brake) torque of a driven wheel.
struct DriveLimits {
    float wantedRPM;
    bool brake;
    float accel;
    bool neutral;
    int gear;
    float speed;
    float limitForward;
    float limitBackward;
    float driveTorque;
};
void DriveWheel(engine::WheelCollider& collider, const DriveLimits& d);

// The nitro tank, once per wheel and step. Burning drains it (an empty tank disarms it until
// it refills past 20), raises the nitro sound toward `volume` and gives `shiftPower`; otherwise
// it refills, the sound fades out and the torque is `power`. In Stunt mode, with the player
// driving, burning pushes the body forward. Returns whether it burned.
struct Nitro {
    float& powerShift;
    bool& shifmotor;
    float& curTorque;
    engine::AudioSource* sound;
};
bool NitroStep(Nitro n, bool burn, float volume, float power, float shiftPower, AIVehicle* driver,
               engine::Rigidbody* body, float dt);

// Engine sound: pitch from the engine speed, volume toward idle plus throttle.
void EngineSound(engine::AudioSource* idle, float motorRPM, float idleRPM, float shiftUpRPM, float idleVolume,
                 float accel);

// Exhaust of the nitro: emission of both systems blends toward `target`; off (and
// `particlesState` cleared) when effects are not wanted or the vehicle is far.
void Exhaust(engine::ParticleSystem* a, engine::ParticleSystem* b, bool use, bool far, bool& particlesState,
             float target, float dt, bool activate);

// One wheel's surface effect on the ground. `particle` is made from the template on first
// contact; `skidVolume` is the volume of a skid.
struct SurfaceInput {
    const engine::TemplateRef& effectTemplate;
    const std::vector<HitGround>& grounds;
    engine::GameObject* hitObject;
    engine::Transform* vehicle;
    engine::Transform* mesh;
    float sidewaysSlip;
    float speed;
    float accel;
    bool brake;
    bool backWheel;
    float skidVolume;
    float dt;
};
void SurfaceEffect(engine::Ref<engine::GameObject>& particle, const SurfaceInput& in);
// No ground under the wheel (or far): its effect stops emitting.
void SurfaceEffectOff(engine::GameObject* particle);

// Per frame: mutes the engine of a parked vehicle (`off` holds until the first frame it is
// not), keeps the traffic tick in step with the status and, while the player drives,
// mirrors the gearbox into the traffic driver, takes the manual shift keys and gives the
// spawner the player's speed.
struct FrameState {
    AIVehicle* driver;
    engine::AudioSource* idle;
    engine::AudioSource* nitro;
    bool& off;
    Gearbox box;
    float motorRPM;
    float powerShift;
    engine::Rigidbody* body;
};
void FrameUpdate(FrameState f);

}  // namespace vehicle_drive
