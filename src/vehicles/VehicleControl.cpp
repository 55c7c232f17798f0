/*
 * Simulates a four-wheeled vehicle on wheel colliders that Awake creates from the wheel meshes.
 * Each FixedUpdate measures speed, reads input, picks a gear, settles the sign of the throttle for
 * reverse, and only then runs lights, engine, motor torque and steering, because those depend on
 * the earlier results. WheelPass handles braking, grip, nitro and the look of the wheels. The grip
 * state is shared by all wheels: slip comes from driving and braking, slip2 from collisions, where
 * one vehicle writes it on the other and it fades over later steps.
 */
#include "vehicles/VehicleControl.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "population/AIVehicle.hpp"
#include "population/CreateAI.hpp"
#include "vehicles/CarComponents.hpp"

#include <cmath>

using vehicle_drive::Blend;
using vehicle_drive::MoveToward;

SKY_DEFINE_RECORD(ConnectWheel) {
    r.Field("frontWheelDrive", &ConnectWheel::frontWheelDrive);
    r.Field("frontRight", &ConnectWheel::frontRight);
    r.Field("frontLeft", &ConnectWheel::frontLeft);
    r.Field("backWheelDrive", &ConnectWheel::backWheelDrive);
    r.Field("backRight", &ConnectWheel::backRight);
    r.Field("backLeft", &ConnectWheel::backLeft);
}
SKY_DEFINE_RECORD(WheelSetting) {
    r.Field("Radius", &WheelSetting::Radius);
    r.Field("Weight", &WheelSetting::Weight);
    r.Field("Distance", &WheelSetting::Distance);
}
SKY_DEFINE_RECORD(CarWheels) {
    r.Field("wheels", &CarWheels::wheels);
    r.Field("setting", &CarWheels::setting);
}
SKY_DEFINE_RECORD(CarLights) {
    r.Field("brakeLights", &CarLights::brakeLights);
    r.Field("reverseLights", &CarLights::reverseLights);
}
SKY_DEFINE_RECORD(CarSounds) {
    r.Field("engineIdleSoundValue", &CarSounds::engineIdleSoundValue);
    r.Field("IdleEngine", &CarSounds::IdleEngine);
    r.Field("crash", &CarSounds::crash);
    r.Field("horn", &CarSounds::horn);
    r.Field("nitro", &CarSounds::nitro);
    r.Field("closeDoor", &CarSounds::closeDoor);
    r.Field("openDoor", &CarSounds::openDoor);
}
SKY_DEFINE_RECORD(CarParticles) {
    r.Field("brakeParticlePerfab", &CarParticles::brakeParticlePerfab);
    r.Field("doUseParticles", &CarParticles::doUseParticles);
    r.Field("particlesState", &CarParticles::particlesState);
    r.Field("shiftParticle1", &CarParticles::shiftParticle1);
    r.Field("shiftParticle2", &CarParticles::shiftParticle2);
}
SKY_DEFINE_RECORD(CarSetting) {
    r.Field("carSteer", &CarSetting::carSteer);
    r.Field("hitGround", &CarSetting::hitGround);
    r.Field("springs", &CarSetting::springs);
    r.Field("dampers", &CarSetting::dampers);
    r.Field("carPower", &CarSetting::carPower);
    r.Field("shiftPower", &CarSetting::shiftPower);
    r.Field("brakePower", &CarSetting::brakePower);
    r.Field("maxSteerAngle", &CarSetting::maxSteerAngle);
    r.Field("shiftDownRPM", &CarSetting::shiftDownRPM);
    r.Field("shiftUpRPM", &CarSetting::shiftUpRPM);
    r.Field("idleRPM", &CarSetting::idleRPM);
    r.Field("stiffness", &CarSetting::stiffness);
    r.Field("automaticGear", &CarSetting::automaticGear);
    r.Field("gears", &CarSetting::gears);
    r.Field("LimitBackwardSpeed", &CarSetting::LimitBackwardSpeed);
    r.Field("LimitForwardSpeed", &CarSetting::LimitForwardSpeed);
}

SKY_DEFINE_COMPONENT(VehicleControl) {
    using V = VehicleControl;
    r.Field("COMPosition", &V::COMPosition);
    r.Field("carWheels", &V::carWheels);
    r.Field("carLights", &V::carLights);
    r.Field("carSounds", &V::carSounds);
    r.Field("carParticles", &V::carParticles);
    r.Field("carSetting", &V::carSetting);
    r.Method("Crashed", &V::Crashed);
    r.Method("RecoverFromCrash", &V::RecoverFromCrash);
    r.Method("RemoveDriverFromVehicle", &V::RemoveDriverFromVehicle);
}

// Looked up on first use and cached; while there is no body each call looks again and returns
// null, so callers test the result.
engine::Rigidbody* VehicleControl::Body() {
    if (!body_) body_ = GetComponent<engine::Rigidbody>();
    return body_.get();
}

// Filled once, on the first call, so call it after Awake has made the colliders. A wheel without a
// mesh leaves a null entry, which keeps the positions matched to the wheel indices.
const std::vector<engine::Ref<engine::WheelCollider>>& VehicleControl::GetWheelColliders() {
    if (wheelColliders.empty())
        for (const WheelComponent& w : wheels) wheelColliders.push_back(w.collider);
    return wheelColliders;
}

// isCrashed is set even without a registry, in which case the remaining steps do nothing.
void VehicleControl::Crashed() {
    isCrashed = true;
    if (VehicleScriptsContainer* registry = VehicleScriptsContainerInstance())
        if (CarComponents* seat = registry->fourWheeler.carComponents.get()) seat->isCharacterOutFromPlayer = false;
    RemoveDriverFromVehicle();
}

void VehicleControl::RemoveDriverFromVehicle() {
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    if (!registry) return;
    if (CarComponents* seat = registry->fourWheeler.carComponents.get()) seat->driving = false;
    // Here only EmptyOff silences the lights and the engine sound, so EmptyOn leaves both running
    // in the abandoned vehicle.
    if (AIVehicle* driver = registry->aIVehicle.get()) driver->vehicleStatus = VehicleStatus::EmptyOn;
}

// Indices 0 and 1 are the front wheels, 2 and 3 the back ones; WheelPass relies on this order.
// Without a mesh no collider is made, and the wheel loops skip that wheel.
void VehicleControl::SetWheelComponent(int index, engine::Transform* mesh, float maxSteer, bool drive) {
    WheelComponent& w = wheels[static_cast<size_t>(index)];
    w.wheel = mesh;
    w.maxSteer = maxSteer;
    w.drive = drive;
    if (!mesh) return;
    engine::GameObject* holder = engine::GameObject::Create(mesh->gameObject()->name + "WheelCollider");
    // The collider sits on its own object at the mesh's position but with the vehicle's rotation,
    // so spinning the mesh never turns the collider.
    holder->transform()->SetParent(transform(), false);
    holder->transform()->SetPosition(mesh->position());
    holder->transform()->SetRotation(transform()->rotation());
    holder->layer = gameObject()->layer;
    w.collider = holder->AddComponent<engine::WheelCollider>();
    // These heights are relative to the vehicle, yet WheelPass applies them to the mesh's own
    // local height, so the mesh's parent must share the vehicle's local frame in height.
    w.pos_y = holder->transform()->localPosition().y;
    w.startPos = holder->transform()->localPosition();
}

void VehicleControl::Awake() {
    Body();
    AIVehicle* driver = AIVScript();
    if (driver && carSounds.horn) driver->horn = carSounds.horn;
    if (driver && driver->vehicleStatus != VehicleStatus::EmptyOff) {
        carOff = false;
    } else {
        carOff = true;
        for (auto& l : carLights.brakeLights)
            if (l) l->SetEnabled(false);
        for (auto& l : carLights.reverseLights)
            if (l) l->SetEnabled(false);
    }
    if (carSetting.automaticGear) NeutralGear = false;
    const ConnectWheel& c = carWheels.wheels;
    // Only the front pair gets a steering range. These calls must precede the loop below, which
    // configures the colliders they create.
    SetWheelComponent(0, c.frontRight.get(), carSetting.maxSteerAngle, c.frontWheelDrive);
    SetWheelComponent(1, c.frontLeft.get(), carSetting.maxSteerAngle, c.frontWheelDrive);
    SetWheelComponent(2, c.backRight.get(), 0, c.backWheelDrive);
    SetWheelComponent(3, c.backLeft.get(), 0, c.backWheelDrive);
    // The rest angles are the base for the steering wheel's turn: FixedUpdate adds steer * -120 to
    // z, so a steer of 0.5 turns it by -60 degrees.
    if (carSetting.carSteer) steerCurAngle = carSetting.carSteer->localEulerAngles();
    for (WheelComponent& w : wheels) {
        engine::WheelCollider* col = w.collider.get();
        if (!col) continue;
        col->suspensionDistance = carWheels.setting.Distance;
        col->suspensionSpring.spring = carSetting.springs;
        col->suspensionSpring.damper = carSetting.dampers;
        col->radius = carWheels.setting.Radius;
        col->mass = carWheels.setting.Weight;
        col->forwardFriction.asymptoteValue = 5000;
        col->forwardFriction.extremumSlip = 2;
        col->forwardFriction.asymptoteSlip = 20;
        col->forwardFriction.stiffness = carSetting.stiffness;
        // The sideways asymptote is set only here; WheelPass rewrites the forward curve, both
        // stiffness values and the sideways extremum as it runs.
        col->sidewaysFriction.asymptoteValue = 7500;
        col->sidewaysFriction.asymptoteSlip = 2;
        col->sidewaysFriction.stiffness = carSetting.stiffness;
    }
}

// With the vehicle off or stopExtras set, the lamps keep their last state.
void VehicleControl::Lights() {
    AIVehicle* driver = AIVScript();
    if (stopExtras || !driver || driver->vehicleStatus == VehicleStatus::EmptyOff) return;
    const bool braking = brake || accel < 0 || speed < 1;
    for (auto& l : carLights.brakeLights) {
        // One intensity is shared by the brake lamps and moves once per list entry, so more lamps
        // fade faster: from 8 to 0 takes 16 moves, or 8 steps with two lamps. A lamp stays enabled
        // until the value reaches exactly 0.
        breakIntensity = MoveToward(breakIntensity, braking ? 8.f : 0.f, 0.5f);
        if (l) l->SetEnabled(breakIntensity != 0);
    }
    const bool reversing = speed > 2 && currentGear == 0;
    for (auto& l : carLights.reverseLights) {
        reverseIntensity = MoveToward(reverseIntensity, reversing ? 8.f : 0.f, 0.5f);
        if (l) l->SetEnabled(reverseIntensity != 0);
    }
}

// Adds one rpm sample per driven wheel and never resets the totals, so the caller must pass in
// zeros and allow for a count of 0.
void VehicleControl::WheelPass(float dt, float& sampleSum, int& sampleCount) {
    engine::Rigidbody* body = Body();
    AIVehicle* driver = AIVScript();
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        engine::WheelCollider* col = w.collider.get();
        if (!col) continue;
        const bool back = i >= 2;
        // a. engine sample
        if (w.drive) {
            // In neutral, or when braking in gear 0 or 1, the throttle stands in for the wheel: an
            // idleRPM of 500 at half throttle gives a sample of 250.
            const bool idleSample = NeutralGear || (brake && currentGear <= 1);
            sampleSum += idleSample ? carSetting.idleRPM * accel : col->rpm();
            ++sampleCount;
        }
        // b. brakes and slip
        if (accel >= 0 && !brake) {
            // Without throttle or in neutral the wheel gets a light holding brake; throttle in
            // gear releases it.
            col->brakeTorque = (accel == 0 || NeutralGear) ? 1000.f : 0.f;
            // slip belongs to the whole vehicle, so it is blended once per wheel in each pass.
            // Above a speed of 100 its target follows steering, from 1 when straight to 2 at full
            // lock; a higher slip means less grip further down.
            if (speed > 0) slip = Blend(slip, speed > 100 ? std::abs(steer) + 1.f : 1.5f, 0.02f);
            else slip = Blend(slip, 0.01f, 0.02f);
            // One angle for all wheels: the last freely rolling wheel leaves its value here for
            // the braking branches.
            w_rotate = w.rotation;
        } else if (accel < 0) {
            slip = Blend(slip, 1.f, speed > 1 ? 0.002f : 0.02f);
            wantedRPM = 0;
            col->brakeTorque = carSetting.brakePower;
            // Going back to the stored angle on each pass lets the spin step below add only one
            // pass of turn, so the braked wheel looks locked.
            w.rotation = w_rotate;
        } else if (back) {
            // Reached only with the brake held and accel not negative, and only for back wheels.
            // Front wheels match none of the three branches and keep their last brake torque.
            if (accel > 0) slip = Blend(slip, 5.f, accel * 0.01f);
            else slip = Blend(slip, 1.f, speed > 1 ? 0.002f : 0.02f);
            wantedRPM = 0;
            col->brakeTorque = carSetting.brakePower;
            w.rotation = w_rotate;
        }
        // c. friction, through the guarded grip divisor
        const float divisor = std::max(slip + slip2, kMinSlipDivisor);
        col->forwardFriction.asymptoteValue = 5000;
        col->forwardFriction.extremumSlip = 2;
        col->forwardFriction.asymptoteSlip = 20;
        // More slip lowers stiffness: with slip at 1.5, a slip2 of 2 raises the divisor to 3.5 and
        // leaves about 43% of the former grip. The minimum divisor keeps a sum near zero from
        // blowing the value up.
        col->forwardFriction.stiffness = carSetting.stiffness / divisor;
        col->sidewaysFriction.stiffness = carSetting.stiffness / divisor;
        col->sidewaysFriction.extremumSlip = std::abs(steer) + 0.3f;
        // The value feeds on itself: at speed 100 it doubles each pass until it is held at 3, and
        // below 50 it shrinks to 1.
        col->sidewaysFriction.extremumValue =
            engine::Mathf::Clamp(col->sidewaysFriction.extremumValue * speed / 50.f, 1.f, 3.f);
        // d. nitro
        const bool burn = shift && currentGear >= 2 && speed > 50 && shifmotor && std::abs(steer) < 0.2f;
        // This call and the exhaust sit inside the wheel loop and run once per wheel with a
        // collider, each time with the full dt; moving them out would change how often they run.
        vehicle_drive::NitroStep({powerShift, shifmotor, curTorque, carSounds.nitro.get()}, burn, 1.f,
                                 carSetting.carPower, carSetting.shiftPower, driver, body, dt);
        vehicle_drive::Exhaust(carParticles.shiftParticle1.get(), carParticles.shiftParticle2.get(),
                               carParticles.doUseParticles, stopExtras, carParticles.particlesState,
                               burn && powerShift > 0 ? 50.f : 0.f, dt, true);
        // e. mesh spin and steer
        engine::Transform* mesh = w.wheel.get();
        // One rpm is 6 degrees a second, so 600 rpm over 0.02 s adds 72 degrees. fmod keeps the
        // sign, so a wheel rolling backward is lifted into 0..360 afterwards: -10 becomes 350.
        w.rotation = std::fmod(w.rotation + dt * col->rpm() * 360.f / 60.f, 360.f);
        if (w.rotation < 0) w.rotation += 360.f;
        w.rotation2 = Blend(w.rotation2, col->steerAngle, 0.1f);
        if (mesh) mesh->SetLocalRotation(engine::Euler(w.rotation, w.rotation2, 0));
        // f, g. ground contact
        engine::WheelHit hit;
        // With stopExtras set the ground query is skipped and the wheel takes the airborne branch.
        const bool grounded = !stopExtras && col->GetGroundHit(hit);
        if (!mesh) continue;
        engine::Vector3 local = mesh->localPosition();
        if (grounded) {
            vehicle_drive::SurfaceEffect(
                Particle[i], {carParticles.brakeParticlePerfab, carSetting.hitGround,
                              hit.collider ? hit.collider->gameObject() : nullptr, transform(), mesh, hit.sidewaysSlip,
                              speed, accel, brake, back, 0.3f, dt});
            // Dividing by the scale turns a world distance into a local one: at scale 2, a gap of
            // 0.4 becomes 0.2. Only x is read, so the scale must be uniform.
            const float scaleX = transform()->lossyScale().x;
            const engine::Vector3 up = transform()->up() / (scaleX != 0 ? scaleX : 1.f);
            // Moves the mesh until its centre is one radius above the contact: a centre 0.5 above
            // it with a radius of 0.4 drops by 0.1. The upper limit keeps the wheel from rising
            // past its built height.
            local.y = engine::Mathf::Clamp(local.y - (glm::dot(mesh->position() - hit.point, up) - col->radius),
                                           -10.f, w.pos_y);
        } else {
            vehicle_drive::SurfaceEffectOff(Particle[i].get());
            // An airborne wheel hangs at full suspension travel and pushes the body down, so four
            // of them add up to 20000.
            local.y = w.startPos.y - carWheels.setting.Distance;
            if (body) body->AddForce({0, -5000, 0});
        }
        mesh->SetLocalPosition(local);
    }
}

void VehicleControl::FixedUpdate() {
    engine::Rigidbody* body = Body();
    if (!body) return;
    const float dt = engine::Time::deltaTime();
    AIVehicle* driver = AIVScript();
    // 1-2. distance and speed
    MeasureSpeed(body);
    // 3-4. a sudden stop loses grip; a knock from another car fades
    if (speed < lastSpeed - 10 && slip < 10) slip = lastSpeed / 15.f;
    // Updated only after the test above, which needs the previous step's speed. A fall from 60 to
    // 45 sets slip to 60 / 15 = 4.
    lastSpeed = speed;
    // Fades by 0.1 a step, so the strongest knock of 10 takes about 100 steps to wear off.
    if (slip2 != 0) slip2 = MoveToward(slip2, 0, 0.1f);
    // 5. centre of mass
    if (COMPosition) body->SetCenterOfMass(COMPosition->localPosition());
    // 6-7. input
    const bool anyDrive = carWheels.wheels.frontWheelDrive || carWheels.wheels.backWheelDrive;
    vehicle_drive::ReadInput(driver, {steer, accel, brake, shift}, anyDrive, false, dt);
    if (!anyDrive) accel = 0;
    // 8. steering wheel
    if (carSetting.carSteer)
        carSetting.carSteer->SetLocalEulerAngles({steerCurAngle.x, steerCurAngle.y, steerCurAngle.z + steer * -120.f});
    // 9. automatic gearbox
    AutomaticShift(carSetting.shiftUpRPM, carSetting.shiftDownRPM, 5);
    // 10. reversing
    if (speed < 1) Backward = true;
    // In gear 0 a pull on reverse arrives as negative accel; flipping it makes it throttle, so the
    // lights and wheels below do not take it for braking. With gears[0] at -10 this holds below
    // speed 100; above that Backward is cleared, and it returns once speed falls under 1.
    if (currentGear == 0 && Backward && !carSetting.gears.empty()) {
        if (speed < -10.f * carSetting.gears[0]) accel = -accel;
        else Backward = false;
    }
    // 11. lights
    Lights();
    // 12-14. wanted wheel speed, first wheel pass, engine
    const float driveTorque = RunEngine(dt);
    // 15. second wheel pass: motor torque and steering
    for (WheelComponent& w : wheels) {
        engine::WheelCollider* col = w.collider.get();
        if (!col) continue;
        if (w.drive)
            DriveWheel(*col, carSetting.LimitForwardSpeed, carSetting.LimitBackwardSpeed, driveTorque);
        // A knock above 2 makes steering sluggish until it fades: from 5 that is about 30 steps.
        // The 2 that OnCollisionStay writes does not pass this test, so mere contact keeps normal
        // steering.
        if (brake || slip2 > 2) {
            col->steerAngle = Blend(col->steerAngle, steer * w.maxSteer, 0.02f);
        } else {
            col->steerAngle = SpeedSteerAngle(w.maxSteer, carSetting.maxSteerAngle);
        }
    }
    // 16. engine sound
    if (driver && driver->vehicleStatus != VehicleStatus::EmptyOff && !stopExtras)
        vehicle_drive::EngineSound(carSounds.IdleEngine.get(), motorRPM, carSetting.idleRPM, carSetting.shiftUpRPM,
                                   carSounds.engineIdleSoundValue, accel);
}

void VehicleControl::Update() {
    FrameMirrors(carSounds.IdleEngine.get(), carSounds.nitro.get(), carOff, Body());
}

void VehicleControl::OnCollisionEnter(const engine::Collision& collision) {
    engine::Rigidbody* body = Body();
    if (engine::AudioSource* crash = carSounds.crash.get(); crash && !crash->isPlaying() && body) {
        // Volume follows the body's speed: 4 gives 0.4, with a floor of 0.1 and a ceiling of 1. A
        // crash sound already playing is not restarted.
        crash->volume = engine::Mathf::Clamp(engine::Magnitude(body->velocity()) / 10.f, 0.1f, 1.f);
        vehicle_drive::Play(crash);
    }
    // The vehicle behind a collider is looked up only when the collider changes. Without a spawner
    // the mask is 0 and nothing counts as a vehicle.
    if (collision.collider != previousCollision.get()) {
        previousCollision = collision.collider;
        CreateAI* spawner = CreateAI::Instance();
        const uint32_t mask = spawner ? spawner->vehicleLayerMask : 0u;
        const bool vehicleLayer = collision.gameObject && ((mask >> collision.gameObject->layer) & 1u);
        vehicleControlOnCollision =
            vehicleLayer && collision.rigidbody ? collision.rigidbody->GetComponent<VehicleControl>() : nullptr;
    }
    VehicleControl* other = vehicleControlOnCollision.get();
    if (!other || !body) return;
    // The knock lands on the other vehicle's grip, capped at 10, while the damping below acts on
    // this body.
    other->slip2 = std::min(engine::Magnitude(collision.relativeVelocity), 10.f);
    const engine::Vector3 w = body->angularVelocity();
    // Pitch and roll are reversed and halved and yaw is only halved, so (2, 4, -1) becomes (-1, 2,
    // 0.5); this counters tumbling after a hit.
    body->SetAngularVelocity({-0.5f * w.x, 0.5f * w.y, -0.5f * w.z});
    engine::Vector3 v = body->velocity();
    v.y *= 0.5f;
    body->SetVelocity(v);
}

void VehicleControl::OnCollisionStay(const engine::Collision& collision) {
    if (collision.collider == previousCollision.get()) {
        // Rewritten on each contact callback, so the fade in FixedUpdate cannot finish while the
        // vehicles touch. It also replaces a higher value left by OnCollisionEnter.
        if (VehicleControl* other = vehicleControlOnCollision.get()) other->slip2 = 2;
        return;
    }
    previousCollision = collision.collider;
    const int vehicleLayer = engine::Layers::NameToLayer("Vehicle");
    if (collision.gameObject && collision.gameObject->layer == vehicleLayer) {
        vehicleControlOnCollision = collision.gameObject->GetComponentInParent<VehicleControl>();
        if (VehicleControl* other = vehicleControlOnCollision.get()) other->slip2 = 2;
    } else {
        // Clearing this matters because the shortcut above trusts it: a stale vehicle would go on
        // losing grip while this one only touches a wall.
        vehicleControlOnCollision = nullptr;
    }
}
