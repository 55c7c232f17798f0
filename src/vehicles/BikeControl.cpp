/*
 * Drives a two-wheeler on two wheel colliders and poses its meshes to match. Awake must run first:
 * it ties meshes, axles and colliders into the wheels array that the later passes walk. The
 * physics step reads input, settles the gear and direction, runs the wheel pass and engine, then
 * applies torque and steering. The frame update turns the resulting steer and speed into
 * handlebar, lean and wheelie, and the wheelie angle feeds back into the next wheel pass, where a
 * lifted front wheel no longer counts as contact. The crash flag cuts across both: it switches off
 * the wheel colliders, the upright lock and the posing.
 */
#include "vehicles/BikeControl.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/BikeComponents.hpp"

#include <cmath>

using vehicle_drive::Blend;
using vehicle_drive::MoveToward;

SKY_DEFINE_RECORD(BikeConnectWheel) {
    r.Field("wheelFront", &BikeConnectWheel::wheelFront);
    r.Field("wheelBack", &BikeConnectWheel::wheelBack);
    r.Field("AxleFront", &BikeConnectWheel::AxleFront);
    r.Field("AxleBack", &BikeConnectWheel::AxleBack);
}
SKY_DEFINE_RECORD(WheelFrictionCurve_Overide) {
    using W = WheelFrictionCurve_Overide;
    r.Field("m_ExtremumSlip", &W::m_ExtremumSlip);
    r.Field("m_ExtremumValue", &W::m_ExtremumValue);
    r.Field("m_AsymptoteSlip", &W::m_AsymptoteSlip);
    r.Field("m_AsymptoteValue", &W::m_AsymptoteValue);
    r.Field("m_Stiffness", &W::m_Stiffness);
}
SKY_DEFINE_RECORD(CustomWheelSettings) {
    r.Field("Radius", &CustomWheelSettings::Radius);
    r.Field("Weight", &CustomWheelSettings::Weight);
    r.Field("Distance", &CustomWheelSettings::Distance);
    r.Field("forwardFriction", &CustomWheelSettings::forwardFriction);
    r.Field("sidewaysFriction", &CustomWheelSettings::sidewaysFriction);
}
SKY_DEFINE_RECORD(BikeWheelSetting) { r.Field("customWheelSettings", &BikeWheelSetting::customWheelSettings); }
SKY_DEFINE_RECORD(BikeWheels) {
    r.Field("wheels", &BikeWheels::wheels);
    r.Field("setting", &BikeWheels::setting);
}
SKY_DEFINE_RECORD(BikeLights) { r.Field("brakeLights", &BikeLights::brakeLights); }
SKY_DEFINE_RECORD(BikeSounds) {
    r.Field("engineIdleSoundValue", &BikeSounds::engineIdleSoundValue);
    r.Field("IdleEngine", &BikeSounds::IdleEngine);
    r.Field("horn", &BikeSounds::horn);
    r.Field("crash", &BikeSounds::crash);
    r.Field("nitro", &BikeSounds::nitro);
}
SKY_DEFINE_RECORD(BikeParticles) {
    r.Field("brakeParticlePrefab", &BikeParticles::brakeParticlePrefab);
    r.Field("doUseParticles", &BikeParticles::doUseParticles);
    r.Field("particlesState", &BikeParticles::particlesState);
    r.Field("shiftParticle1", &BikeParticles::shiftParticle1);
    r.Field("shiftParticle2", &BikeParticles::shiftParticle2);
}
SKY_DEFINE_RECORD(BikeSetting) {
    using S = BikeSetting;
    r.Field("hitGround", &S::hitGround);
    r.Field("MainBody", &S::MainBody);
    r.Field("bikeSteer", &S::bikeSteer);
    r.Field("maxWheelie", &S::maxWheelie);
    r.Field("speedWheelie", &S::speedWheelie);
    r.Field("slipBrake", &S::slipBrake);
    r.Field("springs", &S::springs);
    r.Field("dampers", &S::dampers);
    r.Field("bikePower", &S::bikePower);
    r.Field("shiftPower", &S::shiftPower);
    r.Field("brakePower", &S::brakePower);
    r.Field("shiftCentre", &S::shiftCentre);
    r.Field("maxSteerAngle", &S::maxSteerAngle);
    r.Field("maxTurn", &S::maxTurn);
    r.Field("shiftDownRPM", &S::shiftDownRPM);
    r.Field("shiftUpRPM", &S::shiftUpRPM);
    r.Field("idleRPM", &S::idleRPM);
    r.Field("automaticGear", &S::automaticGear);
    r.Field("gears", &S::gears);
    r.Field("LimitBackwardSpeed", &S::LimitBackwardSpeed);
    r.Field("LimitForwardSpeed", &S::LimitForwardSpeed);
}

CustomWheelSettings::CustomWheelSettings() {
    sidewaysFriction.m_ExtremumSlip = 0.2f;
    sidewaysFriction.m_ExtremumValue = 1;
    sidewaysFriction.m_AsymptoteSlip = 0.5f;
    sidewaysFriction.m_AsymptoteValue = 0.75f;
    sidewaysFriction.m_Stiffness = 1.2f;
}

// The wheels array is not registered: Awake fills it from bikeWheels and wheelColliders.
SKY_DEFINE_COMPONENT(BikeControl) {
    using B = BikeControl;
    r.Field("COMTransform", &B::COMTransform);
    r.Field("bikeWheels", &B::bikeWheels);
    r.Field("bikeLights", &B::bikeLights);
    r.Field("bikeSounds", &B::bikeSounds);
    r.Field("bikeParticles", &B::bikeParticles);
    r.Field("bikeSetting", &B::bikeSetting);
    r.Field("wheelColliders", &B::wheelColliders);
    r.Field("crash", &B::crash);
    r.Method("Crashed", &B::Crashed);
    r.Method("RecoverFromCrash", &B::RecoverFromCrash);
}

namespace {

// The stiffness set here is lasting only for the front wheel; WheelPass recomputes the back
// wheel's from the settings and the current slip.
void ApplyCurve(engine::WheelFrictionCurve& curve, const WheelFrictionCurve_Overide& o) {
    curve.asymptoteValue = o.m_AsymptoteValue;
    curve.extremumSlip = o.m_ExtremumSlip;
    curve.asymptoteSlip = o.m_AsymptoteSlip;
    curve.stiffness = o.m_Stiffness;
}

}  // namespace

// The registry's body wins over one on this object. The result can be null, so callers test it.
engine::Rigidbody* BikeControl::Body() {
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    if (registry && registry->_rigidBody) return registry->_rigidBody.get();
    return GetComponent<engine::Rigidbody>();
}

// Call this after Awake. An earlier call would fill the list with two empty references, and Awake
// takes a non-empty list to mean colliders placed in the scene, so it would create none.
const std::vector<engine::Ref<engine::WheelCollider>>& BikeControl::GetWheelColliders() {
    if (wheelColliders.empty())
        for (const WheelComponent& w : wheels) wheelColliders.push_back(w.collider);
    return wheelColliders;
}

// The flag takes effect at the next physics step and frame. RecoverFromCrash clears only the flag,
// so the seat's driving state has to be set again elsewhere.
void BikeControl::Crashed() {
    crash = true;
    if (VehicleScriptsContainer* registry = VehicleScriptsContainerInstance())
        if (BikeComponents* seat = registry->twoWheeler.bikeComponents.get()) seat->driving = false;
}

void BikeControl::Awake() {
    // In neutral the wheel pass samples the idle speed instead of the wheel's own, so an automatic
    // bike has to leave neutral before the first step.
    if (bikeSetting.automaticGear) NeutralGear = false;
    AIVehicle* driver = AIVScript();
    if (driver && bikeSounds.horn) driver->horn = bikeSounds.horn;
    // A bike without a driver script counts as switched off, like one whose status is EmptyOff.
    if (!driver || driver->vehicleStatus == VehicleStatus::EmptyOff) {
        bikeOff = true;
        for (auto& l : bikeLights.brakeLights)
            if (l) l->SetActive(false);
    } else {
        bikeOff = false;
    }
    // The rest pose is kept because Update builds the handlebar rotation from it afresh; turning
    // the current rotation instead would add up the steering angle frame after frame.
    if (bikeSetting.bikeSteer) SteerRotation = bikeSetting.bikeSteer->localRotation();
    const BikeConnectWheel& c = bikeWheels.wheels;
    engine::Transform* meshes[2] = {c.wheelFront.get(), c.wheelBack.get()};
    engine::Transform* axles[2] = {c.AxleFront.get(), c.AxleBack.get()};
    // Read before the list is refilled below, since it decides both where colliders come from and
    // whether the tuning is applied.
    const bool own = !wheelColliders.empty();
    for (int i = 0; i < 2; ++i) {
        WheelComponent& w = wheels[static_cast<size_t>(i)];
        w.wheel = meshes[i];
        w.axle = axles[i];
        // Index 0 is the front wheel, which steers; index 1 is the back wheel, which drives and
        // gets a steering limit of 0.
        w.maxSteer = i == 0 ? bikeSetting.maxSteerAngle : 0.f;
        w.drive = i == 1;
        if (axles[i]) w.startPos = axles[i]->localPosition();
        engine::WheelCollider* col = nullptr;
        if (own) {
            if (static_cast<size_t>(i) < wheelColliders.size()) col = wheelColliders[static_cast<size_t>(i)].get();
        } else if (meshes[i]) {
            engine::GameObject* holder = engine::GameObject::Create(meshes[i]->gameObject()->name + "WheelCollider");
            holder->transform()->SetParent(transform(), false);
            holder->layer = gameObject()->layer;
            col = holder->AddComponent<engine::WheelCollider>();
        }
        // A wheel left without a collider stays in the array, and the later loops skip it.
        if (!col) continue;
        engine::Transform* holder = col->transform();
        // Reparenting keeps the world pose here, so a placed collider without a wheel mesh stays
        // where it was; with a mesh, the next line moves it onto the wheel's centre.
        if (own) holder->SetParent(transform(), true);
        if (meshes[i]) holder->SetPosition(meshes[i]->position());
        holder->SetRotation(transform()->rotation());
        w.collider = col;
        w.pos_y = holder->localPosition().y;
    }
    if (!own) {
        wheelColliders.clear();
        const auto& settings = bikeWheels.setting.customWheelSettings;
        for (size_t i = 0; i < wheels.size(); ++i) {
            wheelColliders.push_back(wheels[i].collider);
            engine::WheelCollider* col = wheels[i].collider.get();
            // A created wheel with no settings entry keeps the collider's own default tuning.
            if (!col || i >= settings.size()) continue;
            const CustomWheelSettings& s = settings[i];
            col->suspensionDistance = s.Distance;
            col->suspensionSpring.spring = bikeSetting.springs;
            col->suspensionSpring.damper = bikeSetting.dampers;
            col->radius = s.Radius;
            col->mass = s.Weight;
            ApplyCurve(col->forwardFriction, s.forwardFriction);
            ApplyCurve(col->sidewaysFriction, s.sidewaysFriction);
        }
    }
    // Both wheels on the bike's mid-plane.
    for (WheelComponent& w : wheels) {
        if (!w.collider) continue;
        engine::Transform* holder = w.collider->transform();
        engine::Vector3 local = holder->localPosition();
        // Only the sideways offset is dropped; height and wheelbase stay as placed.
        local.x = 0;
        holder->SetLocalPosition(local);
    }
}

// Adds one engine-speed sample to the caller's sum for the driven wheel. If the back wheel has no
// collider the count is left as it came in, so the caller must cope with no sample. Brake torque,
// friction, nitro and mesh poses are settled in the same loop.
void BikeControl::WheelPass(float dt, float& sampleSum, int& sampleCount) {
    engine::Rigidbody* body = Body();
    AIVehicle* driver = AIVScript();
    const auto& settings = bikeWheels.setting.customWheelSettings;
    bool anyGround = false;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        engine::WheelCollider* col = w.collider.get();
        if (!col) continue;
        const bool back = i == 1;
        // a. engine sample of the driven back wheel
        if (w.drive) {
            // With idleRPM 700 and half throttle, neutral gives a sample of 700 and braking in
            // gear 1 or lower gives 350, so the engine can rev while the wheel is held. Otherwise
            // the wheel's real speed is the sample.
            if (NeutralGear) sampleSum += 2.f * bikeSetting.idleRPM * accel;
            else if (brake && currentGear <= 1) sampleSum += bikeSetting.idleRPM * accel;
            else sampleSum += col->rpm();
            ++sampleCount;
        }
        // b. crash colliders: the wheel meshes' own colliders take over
        col->SetEnabled(!crash);
        // The mesh collider is the inverse of the wheel collider, so a wheel never rests on both
        // at once.
        if (w.wheel)
            if (auto* meshCollider = w.wheel->gameObject()->GetComponent<engine::Collider>())
                meshCollider->SetEnabled(crash);
        // c. brakes and slip
        if (accel >= 0 && !brake) {
            // Without throttle a torque of 3000 slows the bike down; the slightest throttle
            // releases it. The slip is shared by both wheels, so it is blended once for each of
            // them in a pass.
            col->brakeTorque = accel == 0 ? 3000.f : 0.f;
            slip = Blend(slip, 1.f, 0.02f);
            // Remembers the angle of the last free-rolling pass. The braking branches put it back,
            // so a braked wheel's mesh stays near that angle instead of spinning on.
            w_rotate = w.rotation;
        } else if (accel < 0) {
            slip = Blend(slip, 1.f, speed > 1 ? 0.002f : 0.02f);
            wantedRPM = 0;
            col->brakeTorque = bikeSetting.brakePower;
            w.rotation = w_rotate;
        } else if (back) {
            // Reached only with the brake held and no negative throttle, and only for the back
            // wheel; the front keeps the brake torque of its last pass. Throttle against the brake
            // drives the slip up toward slipBrake, which makes the back wheel break loose.
            if (accel > 0) slip = Blend(slip, bikeSetting.slipBrake, accel * 0.01f);
            else slip = Blend(slip, 1.f, speed > 1 ? 0.002f : 0.02f);
            wantedRPM = 0;
            col->brakeTorque = bikeSetting.brakePower;
            w.rotation = w_rotate;
        }
        // d. friction of the back wheel, through the same guarded divisor as the car's
        if (back && i < settings.size()) {
            const float divisor = std::max(slip, kMinSlipDivisor);
            // More slip means less grip: with a stiffness of 1.2, a slip of 1 leaves 1.2 and a
            // slip of 3 leaves 0.4, so the tail slides out.
            col->forwardFriction.stiffness = settings[i].forwardFriction.m_Stiffness / divisor;
            col->sidewaysFriction.stiffness = settings[i].sidewaysFriction.m_Stiffness / divisor;
        }
        // e. nitro
        const bool burn = shift && currentGear >= 2 && speed > 50 && shifmotor;
        // Burning needs the nitro input, gear 2 or higher, speed above 50 and shifmotor. The
        // result is also what raises the wheelie in Update.
        shifting = vehicle_drive::NitroStep({powerShift, shifmotor, curTorque, bikeSounds.nitro.get()}, burn, 0.3f,
                                            bikeSetting.bikePower, bikeSetting.shiftPower, driver, body, dt);
        vehicle_drive::Exhaust(bikeParticles.shiftParticle1.get(), bikeParticles.shiftParticle2.get(),
                               bikeParticles.doUseParticles, stopExtras, bikeParticles.particlesState,
                               burn && powerShift > 0 ? 50.f : 0.f, dt, false);
        // f. mesh spin
        w.rotation = std::fmod(w.rotation + dt * col->rpm() * 360.f / 60.f, 360.f);
        // The remainder keeps its sign when the wheel rolls backward. At -60 rpm over 0.02 s the
        // wheel turns -7.2 degrees, so an angle of 3 becomes -4.2 and then 355.8.
        if (w.rotation < 0) w.rotation += 360.f;
        if (w.wheel) w.wheel->SetLocalRotation(engine::Euler(w.rotation, 0, 0));
        // g. contact
        engine::WheelHit hit;
        const bool touching = !crash && col->GetGroundHit(hit);
        anyGround = anyGround || touching;
        // During a wheelie the front wheel is treated as off the ground even if its collider still
        // touches, so it leaves no surface effect and its axle hangs down. The airborne test after
        // the loop uses the plain touch instead.
        const bool contact = !stopExtras && touching && (back || Wheelie == 0);
        const float distance = i < settings.size() ? settings[i].Distance : 0.f;
        engine::Transform* axle = w.axle.get();
        engine::Vector3 local = axle ? axle->localPosition() : engine::Vector3{};
        if (contact) {
            if (w.wheel)
                vehicle_drive::SurfaceEffect(
                    Particle[i], {bikeParticles.brakeParticlePrefab, bikeSetting.hitGround,
                                  hit.collider ? hit.collider->gameObject() : nullptr, transform(), w.wheel.get(),
                                  hit.sidewaysSlip, speed, accel, brake, back,
                                  engine::Mathf::Clamp(speed / 60.f, 0.f, 0.5f), dt});
            // The dot product is the wheel centre's height above the contact along the bike's up
            // axis; less the radius, it is the gap to close. A centre 0.35 up with radius 0.3
            // lowers the axle by 0.05, held within the suspension distance either side of its rest
            // height.
            if (axle && w.wheel)
                local.y = engine::Mathf::Clamp(
                    local.y - (glm::dot(w.wheel->position() - hit.point, transform()->up()) - col->radius),
                    w.startPos.y - distance, w.startPos.y + distance);
            if (body) body->angularDrag = crash ? 0.f : 10.f;
            // Each wheel overwrites this, so after the loop it reflects the last wheel that has a
            // collider, normally the back one.
            grounded = true;
        } else {
            grounded = false;
            vehicle_drive::SurfaceEffectOff(Particle[i].get());
            local.y = w.startPos.y - distance;
        }
        if (axle) axle->SetLocalPosition(local);
    }
    // Runs in the air and also throughout a crash, because a crashed wheel never reports a touch.
    // The centre of mass returns to the unshifted point, the lower angular drag lets the bike
    // tumble, and the extra downward force shortens the flight.
    if (!anyGround && body) {
        if (COMTransform) body->SetCenterOfMass(COMTransform->localPosition());
        body->angularDrag = 1;
        body->AddForce({0, -10000, 0});
    }
}

void BikeControl::FixedUpdate() {
    engine::Rigidbody* body = Body();
    // Without a body nothing in the step runs, so the checks further down need not repeat it.
    if (!body) return;
    const float dt = engine::Time::deltaTime();
    AIVehicle* driver = AIVScript();
    // 1. distance and speed
    MeasureSpeed(body);
    // 2. upright unless crashed
    const engine::Vector3 com = COMTransform ? COMTransform->localPosition() : engine::Vector3{};
    if (!crash) {
        // Constraints are replaced on every step, so a change made from outside lasts only until
        // the next one. Use the crash flag to let the bike fall over.
        body->constraints = engine::RigidbodyConstraints::FreezeRotationZ;
        // The default shiftCentre lowers the centre of mass by 0.6, which steadies the bike; a
        // crashed bike goes without this shift.
        body->SetCenterOfMass(com + bikeSetting.shiftCentre);
    } else {
        body->constraints = engine::RigidbodyConstraints::None;
        body->SetCenterOfMass(com);
    }
    // 3. input
    vehicle_drive::ReadInput(driver, {steer, accel, brake, shift}, true, crash, dt);
    // 4. brake lights
    if (driver && driver->vehicleStatus != VehicleStatus::EmptyOff && !stopExtras)
        for (auto& l : bikeLights.brakeLights)
            if (l) l->SetActive(accel < 0 || speed < 1);
    // 5. automatic gearbox
    AutomaticShift(bikeSetting.shiftUpRPM, bikeSetting.shiftDownRPM, 1);
    // 6. reversing
    if (speed < 1) Backward = true;
    // In gear 0 the flag stays set once speed has dropped below 1, and any other gear clears it.
    if (currentGear != 0) Backward = false;
    // In reverse the throttle changes sign, so that the brake input drives the bike backward and
    // the throttle brakes it. With a first ratio of -10 this holds below a speed of 100. It must
    // come before the wheel pass, which reads the sign to choose between driving and braking.
    if (currentGear == 0 && Backward && !bikeSetting.gears.empty() && speed < -10.f * bikeSetting.gears[0])
        accel = -accel;
    // 7-9. wanted wheel speed, wheel pass, engine
    const float driveTorque = RunEngine(dt);
    // 10. drive and steering
    for (WheelComponent& w : wheels) {
        // Comes after the engine run, which supplies the torque used here.
        engine::WheelCollider* col = w.collider.get();
        if (!col) continue;
        if (w.drive)
            DriveWheel(*col, bikeSetting.LimitForwardSpeed, bikeSetting.LimitBackwardSpeed, driveTorque);
        col->steerAngle = SpeedSteerAngle(w.maxSteer, bikeSetting.maxSteerAngle);
    }
    // 11. engine sound
    if (driver && driver->vehicleStatus != VehicleStatus::EmptyOff && !stopExtras)
        vehicle_drive::EngineSound(bikeSounds.IdleEngine.get(), motorRPM, bikeSetting.idleRPM, bikeSetting.shiftUpRPM,
                                   bikeSounds.engineIdleSoundValue, accel);
}

void BikeControl::Update() {
    const float dt = engine::Time::deltaTime();
    FrameMirrors(bikeSounds.IdleEngine.get(), bikeSounds.nitro.get(), bikeOff, Body());
    // Takes the shorter way round the circle: from 350 toward 10 with a factor of 0.5 it gives
    // 360, not 180.
    auto ease = [](float a, float b, float f) { return a + engine::Mathf::DeltaAngle(a, b) * f; };
    // 2-3. handlebar and lean
    steer2 = ease(steer2, -steer * bikeSetting.maxSteerAngle, engine::Mathf::Clamp01(10.f * dt));
    // The lean follows the smoothed steering at half its rate and grows with speed up to 100. Full
    // steer of 1 settles steer2 at -30, which leans the body -45 degrees at speed 100 and -22.5 at
    // 50.
    MotorRotation = ease(MotorRotation, steer2 * bikeSetting.maxTurn * engine::Mathf::Clamp01(speed / 100.f),
                         engine::Mathf::Clamp01(5.f * dt));
    // 4. handlebar mesh
    if (bikeSetting.bikeSteer && wheels[0].collider)
        bikeSetting.bikeSteer->SetLocalRotation(SteerRotation *
                                                engine::AngleAxis(wheels[0].collider->steerAngle, engine::Vec3::up));
    // 5. a crashed bike lets its wheelie fall and keeps no pose
    if (crash) {
        Wheelie = MoveToward(Wheelie, 0, dt);
        // Returning here skips the roll reset below, which would otherwise stand a fallen bike up
        // on every frame.
        return;
    }
    // 6. upside down past 90 degrees of roll
    const float roll = transform()->eulerAngles().z;
    // Picks the nearer rest pose for the roll reset: a roll of 170 settles at 180, while one of
    // 300 goes back to 0.
    flipRotate = roll > 90 && roll < 270 ? 180.f : 0.f;
    // 7. wheelie: clamped first, so a burning frame may pass the limit until the next
    Wheelie = engine::Mathf::Clamp(Wheelie, 0.f, bikeSetting.maxWheelie);
    if (shifting) {
        const float pace = speed / 50.f;
        // The front rises more slowly the faster the bike goes: with speedWheelie 30 it gains 30
        // degrees a second at speed 50 and 15 at 100. The test keeps a standing or reversing bike
        // from dividing by zero or sinking.
        if (pace > 0) Wheelie += bikeSetting.speedWheelie * dt / pace;
    } else {
        Wheelie = MoveToward(Wheelie, 0, 2.6f * bikeSetting.speedWheelie * dt);
    }
    // 8-9. the body's roll back to 0 (180 upside down); only the visible body leans and lifts
    const float localRoll = transform()->localEulerAngles().z;
    // Both rotations use the local roll read before the root is turned, so keep that read ahead of
    // SetRotation.
    deltaRotation1 = engine::Euler(-Wheelie, 0, flipRotate + MotorRotation - localRoll);
    deltaRotation2 = engine::Euler(0, 0, flipRotate - localRoll);
    // Multiplying on the right turns the bike about its own forward axis, so heading and pitch
    // survive: a local roll of 5 gets a turn of -5.
    transform()->SetRotation(transform()->rotation() * deltaRotation2);
    if (bikeSetting.MainBody) bikeSetting.MainBody->SetLocalRotation(deltaRotation1);
}

void BikeControl::OnCollisionEnter(const engine::Collision& /*collision*/) {
    engine::AudioSource* sound = bikeSounds.crash.get();
    engine::Rigidbody* body = Body();
    // A crash sound still playing is left to finish, so a burst of contacts doesn't restart it.
    if (!sound || sound->isPlaying() || !isActiveAndEnabled() || !sound->isActiveAndEnabled() || !body) return;
    vehicle_drive::Play(sound);
    // Loudness follows the body's speed: 3 gives 0.3, 10 or more gives full volume, and the
    // lightest touch is still heard at 0.1.
    sound->volume = engine::Mathf::Clamp(engine::Magnitude(body->velocity()) / 10.f, 0.1f, 1.f);
}
