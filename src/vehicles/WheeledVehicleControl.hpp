#pragma once
// What the car and the two-wheeler physics controllers share: the control values, the
// engine and gearbox state, the nitro tank, the speed and the traffic driver they read from
// and write back to. `VehicleControl` and `BikeControl` add their wheels and their own steps.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "vehicles/VehicleDrive.hpp"

#include <array>
#include <vector>

namespace engine {
class AudioSource;
class Rigidbody;
class WheelCollider;
}  // namespace engine
class AIVehicle;
class VehicleScriptsContainer;

class WheeledVehicleControl : public engine::Component {
    SKY_COMPONENT(WheeledVehicleControl, engine::Component)
public:
    float steer = 0;
    float accel = 0;
    bool brake = false;
    bool shift = false;
    bool shifmotor = false;
    float curTorque = 100;
    float powerShift = 100;
    float speed = 0;
    std::vector<float> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                       0.7f, 0.6f,  0.5f,  0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
    float efficiencyTableStep = 250;
    float shiftDelay = 0;
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    float wantedRPM = 0;
    bool Backward = false;
    float w_rotate = 0;
    float slip = 0;
    std::array<engine::Ref<engine::GameObject>, 4> Particle;
    bool stopExtras = false;

    VehicleScriptsContainer* VehicleScriptsContainerInstance();
    AIVehicle* AIVScript();
    void ShiftUp();
    void ShiftDown();

    // The grip divisor of the slip model never goes below this, so a first step with the
    // hand brake held (no slip yet) keeps finite tyre friction.
    static constexpr float kMinSlipDivisor = 0.01f;
    // Seconds of game time between the run report's notes of a ride.
    static constexpr float kDrivenNoteInterval = 1.f;

protected:
    // The ratios (index 0 reverse) and the kind of gearbox of this vehicle.
    virtual const std::vector<float>& Gears() const;
    virtual bool AutomaticGear() const { return true; }
    vehicle_drive::Gearbox Box();
    // The ratio of the current gear (0 without ratios).
    float Ratio() const;
    // Extras off beyond the population's distance; the speed, also into the traffic driver.
    void MeasureSpeed(engine::Rigidbody* body);
    // The automatic gearbox; `reverseBelow` is the speed under which gear 1 drops to reverse.
    void AutomaticShift(float shiftUpRPM, float shiftDownRPM, float reverseBelow);
    // The wheel speed drive may chase, the first wheel pass (which samples the engine) and
    // the engine: the gear's drive torque for the second pass.
    float RunEngine(float dt);
    virtual void WheelPass(float /*dt*/, float& /*sampleSum*/, int& /*sampleCount*/) {}
    // Steering that tightens with speed.
    float SpeedSteerAngle(float maxSteer, float maxSteerAngle) const;
    // The driven wheel's torque at this step's limits.
    void DriveWheel(engine::WheelCollider& collider, float limitForward, float limitBackward, float driveTorque) const;
    // Per frame: the mirrors into the traffic driver and, while the player drives, a run-report
    // note of the ride once a second.
    void FrameMirrors(engine::AudioSource* idle, engine::AudioSource* nitro, bool& off, engine::Rigidbody* body);
    virtual const char* DrivenNote() const { return "vehicle driven"; }

private:
    engine::Ref<VehicleScriptsContainer> registry_;
    float sinceNote_ = 0;
};
