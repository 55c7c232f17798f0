/*
 * Works out a vehicle's input, gear shifts, engine torque, nitro, sounds and tyre effects on
 * values owned by the caller. Controls, Gearbox and Nitro are passed by value but hold references,
 * so writes land in the caller's fields and nothing is stored here between calls. Several filters
 * move by a fixed amount per call and not by dt, so the call rate sets how fast steering, engine
 * speed and motor torque respond.
 */
#include "vehicles/VehicleDrive.hpp"

#include "core/base/GameStateController.hpp"
#include "core/input/InputsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "population/AIVehicle.hpp"
#include "population/CreateAI.hpp"

#include <cmath>

SKY_DEFINE_RECORD(HitGround) {
    r.Field("tag", &HitGround::tag);
    r.Field("grounded", &HitGround::grounded);
    r.Field("brakeSound", &HitGround::brakeSound);
    r.Field("groundSound", &HitGround::groundSound);
    r.Field("brakeColor", &HitGround::brakeColor);
}

namespace vehicle_drive {

void Play(engine::AudioSource* source) {
    if (source && source->clip) source->Play();
}

// The last step returns b itself and not a value close to it, so the exact tests in NitroStep for
// an empty tank and a silent sound do come true. From 0 toward 1 by 0.4 the results are 0.4, 0.8,
// 1.
float MoveToward(float a, float b, float d) {
    if (std::abs(b - a) <= d) return b;
    return a + (b > a ? d : -d);
}

float Blend(float a, float b, float t) { return a + (b - a) * engine::Mathf::Clamp01(t); }

// Neutral is gear 0 with NeutralGear set, and reverse is gear 0 without it, so the manual box
// needs two calls to get from reverse to gear 1. With six ratios the highest index is 5; a call
// there returns without setting a new delay.
void Gearbox::ShiftUp() {
    const float now = engine::Time::timeSinceLevelLoad();
    if (now < shiftDelay) return;
    if (currentGear >= static_cast<int>(gears.size()) - 1) return;
    if (automatic || currentGear > 0) {
        ++currentGear;
    } else if (NeutralGear) {
        currentGear = 1;
        NeutralGear = false;
    } else {
        NeutralGear = true;
    }
    shiftDelay = now + 1.f;
}

void Gearbox::ShiftDown() {
    const float now = engine::Time::timeSinceLevelLoad();
    if (now < shiftDelay) return;
    // Neutral shares index 0 with reverse, so the flag must be part of this test or the manual box
    // could not go from neutral to reverse.
    if (currentGear == 0 && !NeutralGear) return;
    if (automatic) {
        --currentGear;
    } else if (NeutralGear) {
        NeutralGear = false;
    } else if (currentGear == 1) {
        currentGear = 0;
        NeutralGear = true;
    } else {
        --currentGear;
    }
    shiftDelay = now + 0.1f;
}

// A value that is not written keeps its last state: EmptyOff changes nothing, and the AI, Chasing
// and FollowingPath cases leave shift as it was.
void ReadInput(AIVehicle* driver, Controls c, bool readPlayer, bool crashedKeyboard, float dt) {
    if (!driver) return;
    switch (driver->vehicleStatus) {
    case VehicleStatus::EmptyOff:
        return;
    case VehicleStatus::EmptyOn:
        c.steer = 0;
        c.accel = 0;
        c.brake = false;
        c.shift = false;
        return;
    case VehicleStatus::AI:
    case VehicleStatus::Chasing:
    case VehicleStatus::FollowingPath:
        c.accel = driver->AIAccel;
        c.steer = driver->AISteer;
        c.brake = driver->AIBrake;
        return;
    case VehicleStatus::Player:
        break;
    }
    if (!readPlayer) return;
    InputsHandler* hub = InputsHandler::Instance();
    const ControlMode mode = hub ? hub->controlMode : ControlMode::simple;
    if (mode == ControlMode::simple) {
        c.accel = 0;
        c.brake = false;
        c.shift = false;
        if (crashedKeyboard) {
            c.steer = MoveToward(c.steer, 0, dt);
            return;
        }
        using engine::KeyCode;
        // The steering moves at most 0.1 per call, so going from 0 to 1 takes about ten calls; the
        // touch branch, at 0.07, takes about fifteen.
        c.steer = MoveToward(c.steer, engine::Input::GetAxis("Horizontal"), 0.1f);
        c.accel = engine::Input::GetAxis("Vertical");
        c.brake = engine::Input::GetButton("Jump");
        c.shift = engine::Input::GetKey(KeyCode::LeftShift) || engine::Input::GetKey(KeyCode::RightShift);
        return;
    }
    c.accel = InputsHandler::accelFwd != 0 ? InputsHandler::accelFwd : InputsHandler::accelBack;
    c.steer = MoveToward(c.steer, InputsHandler::steerAmount, 0.07f);
    c.brake = InputsHandler::brake;
    c.shift = InputsHandler::shift;
    // The driving aid runs after the touch values are read so that it can overrule them; the
    // steering stays with the player.
    switch (driver->currentVehicleAutoState) {
    case CurrentVehicleAutoState::Racing:
        driver->AIAccel = 1;
        c.accel = 1;
        driver->AIBrake = false;
        c.brake = false;
        c.shift = true;
        break;
    case CurrentVehicleAutoState::Braking:
        driver->AIAccel = 0;
        c.accel = 0;
        driver->AIBrake = true;
        c.brake = true;
        c.shift = false;
        break;
    case CurrentVehicleAutoState::None:
        break;
    }
}

float EngineTorque(float& motorRPM, float sampleSum, int sampleCount, float ratio, float torque,
                   const std::vector<float>& efficiencyTable, float efficiencyTableStep) {
    // Two samples summing to 600 give a mean of 300; a ratio of 4 makes that 1200, and an engine
    // at 1000 moves to 950 + 60 = 1010. With fewer than two samples the sum is used as it is, so a
    // count of 0 never divides.
    const float mean = sampleCount >= 2 ? sampleSum / static_cast<float>(sampleCount) : sampleSum;
    motorRPM = 0.95f * motorRPM + 0.05f * std::abs(mean * ratio);
    if (motorRPM > 5500.f) motorRPM = 5200.f;
    if (efficiencyTable.empty()) return 0.f;
    // At 1010 with a table step of 250 the quotient is 4.04, which picks entry 4. Speeds past the
    // end use the last entry, and a step of 0 or less uses the first.
    const float bandF = efficiencyTableStep > 0 ? motorRPM / efficiencyTableStep : 0.f;
    const int last = static_cast<int>(efficiencyTable.size()) - 1;
    // A non-finite engine speed must not index the table.
    const int band = std::isfinite(bandF) ? std::clamp(static_cast<int>(std::min(bandF, 1e6f)), 0, last) : 0;
    return ratio * torque * efficiencyTable[static_cast<size_t>(band)];
}

void DriveWheel(engine::WheelCollider& collider, const DriveLimits& d) {
    if (std::abs(collider.rpm()) > std::abs(d.wantedRPM)) {
        collider.motorTorque = 0;
    } else if (d.brake || d.accel == 0 || d.neutral) {
        collider.motorTorque = 0;
    } else if ((d.gear >= 1 && d.speed < d.limitForward) || (d.gear == 0 && d.speed < d.limitBackward)) {
        // Nine tenths of the old torque stays and the new one is added in full: a steady
        // driveTorque of 100 gives 100, 190, 271 and settles near 1000. Each branch that writes 0
        // restarts this build-up.
        collider.motorTorque = 0.9f * collider.motorTorque + d.driveTorque;
    } else {
        collider.motorTorque = 0;
        collider.brakeTorque = 2000;
    }
}

bool NitroStep(Nitro n, bool burn, float volume, float power, float shiftPower, AIVehicle* driver,
               engine::Rigidbody* body, float dt) {
    if (burn) {
        // This is tested before the drain, so the call that empties the tank leaves shifmotor set
        // and the next burning call clears it. Whether to burn is the caller's decision; shifmotor
        // does not stop it here.
        if (n.powerShift == 0) n.shifmotor = false;
        // The drain is 10 x dt per call, twice the refill rate. With four wheels calling each
        // step, a full tank of 100 lasts 2.5 seconds.
        n.powerShift = MoveToward(n.powerShift, 0, 10.f * dt);
        if (n.sound) {
            n.sound->volume = Blend(n.sound->volume, volume, 10.f * dt);
            if (!n.sound->isPlaying()) Play(n.sound);
        }
        n.curTorque = n.powerShift > 0 ? shiftPower : power;
        GameStateController* state = GameStateController::Instance();
        if (driver && driver->vehicleStatus == VehicleStatus::Player && state &&
            state->CurrentSelectedMode == GameModeType::Stunt && body)
            body->AddRelativeForce({0, 0, 1000}, engine::ForceMode::Impulse);
        return true;
    }
    if (n.powerShift > 20) n.shifmotor = true;
    if (n.sound) {
        n.sound->volume = MoveToward(n.sound->volume, 0, 2.f * dt);
        if (n.sound->volume == 0 && n.sound->isPlaying()) n.sound->Stop();
    }
    n.powerShift = MoveToward(n.powerShift, 100, 5.f * dt);
    n.curTorque = power;
    return false;
}

void EngineSound(engine::AudioSource* idle, float motorRPM, float idleRPM, float shiftUpRPM, float idleVolume,
                 float accel) {
    if (!idle) return;
    const float range = shiftUpRPM - idleRPM;
    // With idle at 500 and shift-up at 2500, an engine speed of 500 gives pitch 0.6, 1500 gives
    // 0.85 and 2500 gives 1.1. Equal limits would divide by zero, so they use 0.6.
    const float pitch = range != 0 ? (motorRPM - idleRPM) / range * 0.5f + 0.6f : 0.6f;
    idle->pitch = std::isfinite(pitch) ? engine::Mathf::Clamp(pitch, 0.f, 10.f) : 0.6f;
    idle->volume = MoveToward(idle->volume, idleVolume + std::abs(accel), 0.01f);
}

void Exhaust(engine::ParticleSystem* a, engine::ParticleSystem* b, bool use, bool far, bool& particlesState,
             float target, float dt, bool activate) {
    if (use && !far) {
        if (activate && a && !a->gameObject()->activeSelf()) {
            a->gameObject()->SetActive(true);
            if (b) b->gameObject()->SetActive(true);
            particlesState = true;
        }
        for (engine::ParticleSystem* p : {a, b})
            if (p) p->emission.rateOverTime = Blend(p->emission.rateOverTime, target, 10.f * dt);
    } else if (particlesState) {
        // The flag makes the switch-off happen once; later calls find it cleared and leave both
        // systems alone.
        for (engine::ParticleSystem* p : {a, b})
            if (p) p->gameObject()->SetActive(false);
        particlesState = false;
    }
}

namespace {

engine::ParticleSystem* EffectOf(engine::GameObject* particle) {
    return particle ? particle->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
}

void SetEmission(engine::GameObject* particle, bool on) {
    if (engine::ParticleSystem* p = EffectOf(particle)) p->emission.enabled = on;
}

}  // namespace

void SurfaceEffectOff(engine::GameObject* particle) { SetEmission(particle, false); }

void SurfaceEffect(engine::Ref<engine::GameObject>& particle, const SurfaceInput& in) {
    if (!in.effectTemplate.IsSet()) return;
    if (!particle) {
        engine::GameObject* made =
            engine::Assets::Instantiate(in.effectTemplate, in.mesh->position(), engine::Quaternion(1, 0, 0, 0));
        if (!made) return;
        made->name = "WheelParticle";
        made->transform()->SetParent(in.vehicle, true);
        auto* source = made->GetComponent<engine::AudioSource>();
        if (!source) source = made->AddComponent<engine::AudioSource>();
        source->volume = 0.2f;
        source->maxDistance = 50;
        source->spatialBlend = 1;
        source->dopplerLevel = 5;
        source->rolloffMode = engine::AudioRolloffMode::Custom;
        particle = made;
    }
    auto* source = particle->GetComponent<engine::AudioSource>();
    engine::ParticleSystem* effect = EffectOf(particle.get());
    const float slip = std::abs(in.sidewaysSlip);
    bool grounded = false;
    // The list is read to its end, so when several entries match the tag the last one decides. If
    // none matches, grounded stays false and the clip and colour are kept.
    for (const HitGround& g : in.grounds) {
        if (!in.hitObject || !in.hitObject->CompareTag(g.tag)) continue;
        grounded = g.grounded;
        if ((in.brake || slip > 0.5f) && in.speed > 1) {
            source->clip = g.brakeSound;
        } else if (source->clip != g.groundSound && !source->isPlaying()) {
            source->clip = g.groundSound;
        }
        if (effect) effect->main.startColor = g.brakeColor;
    }
    enum { Keep, Roll, Skid, Off } state;
    // Order matters here: on grounded surfaces above speed 5, an unbraked wheel rolls even with a
    // slip of 0.9, because slip is looked at only afterwards. A front wheel braking at speed 30
    // without negative throttle ends in Keep, so its effect stays as it was, while a back wheel
    // skids.
    if (grounded && in.speed > 5 && !in.brake) state = Roll;
    else if (!in.brake && slip <= 0.6f) state = Off;
    else if (in.speed <= 1) state = Off;
    else if (in.accel < 0 || in.backWheel) state = Skid;
    else state = Keep;
    switch (state) {
    case Roll:
    case Skid:
        if (effect) effect->emission.enabled = true;
        source->volume = state == Roll ? 0.2f : in.skidVolume;
        if (!source->isPlaying()) Play(source);
        break;
    case Off:
        if (effect) effect->emission.enabled = false;
        source->volume = Blend(source->volume, 0, 10.f * in.dt);
        break;
    case Keep:
        break;
    }
}

void FrameUpdate(FrameState f) {
    if (!f.driver) return;
    const VehicleStatus status = f.driver->vehicleStatus;
    if (status == VehicleStatus::EmptyOff) {
        if (f.idle) f.idle->mute = true;
        if (f.nitro) f.nitro->mute = true;
    } else if (f.off) {
        if (f.idle) f.idle->mute = false;
        if (f.nitro) f.nitro->mute = false;
        f.off = false;
    }
    // Only the AI status sets this; Chasing and FollowingPath clear it although ReadInput takes
    // their input from the same driver.
    f.driver->AIActive = status == VehicleStatus::AI;
    if (status != VehicleStatus::Player) return;
    // The values are copied before the shift keys are read, so a manual shift made in this frame
    // reaches the driver in the next one.
    f.driver->automaticGear = f.box.automatic;
    f.driver->neutralGear = f.box.NeutralGear;
    f.driver->currentGear = f.box.currentGear;
    f.driver->motorRPM = f.motorRPM;
    f.driver->powerShift = f.powerShift;
    if (!f.box.automatic) {
        if (engine::Input::GetKeyDown(engine::KeyCode::PageUp)) f.box.ShiftUp();
        if (engine::Input::GetKeyDown(engine::KeyCode::PageDown)) f.box.ShiftDown();
    }
    if (CreateAI* spawner = CreateAI::Instance(); spawner && f.body)
        spawner->currentPlayerVelocity = engine::Magnitude(f.body->velocity());
}

}  // namespace vehicle_drive
