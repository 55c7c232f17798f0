/*
 * Supplies the driving steps that the wheeled controllers share, while subclasses provide the gear
 * ratios, the gearbox kind and the wheel pass through virtual methods. MeasureSpeed has to come
 * before the steps that read speed, namely AutomaticShift, SpeedSteerAngle and DriveWheel.
 * RunEngine has to come before DriveWheel, which uses the wantedRPM it updates. FrameMirrors
 * belongs to the frame rather than the physics step and also times the ride notes.
 */
#include "vehicles/WheeledVehicleControl.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/Time.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "vehicles/VehicleReport.hpp"

SKY_DEFINE_COMPONENT(WheeledVehicleControl) {
    using W = WheeledVehicleControl;
    r.Field("steer", &W::steer);
    r.Field("accel", &W::accel);
    r.Field("brake", &W::brake);
    r.Field("shift", &W::shift);
    r.Field("shifmotor", &W::shifmotor);
    r.Field("curTorque", &W::curTorque);
    r.Field("powerShift", &W::powerShift);
    r.Field("efficiencyTable", &W::efficiencyTable);
    r.Field("efficiencyTableStep", &W::efficiencyTableStep);
    r.Field("currentGear", &W::currentGear);
    r.Field("NeutralGear", &W::NeutralGear);
    r.Method("ShiftUp", &W::ShiftUp);
    r.Method("ShiftDown", &W::ShiftDown);
}

VehicleScriptsContainer* WheeledVehicleControl::VehicleScriptsContainerInstance() {
    if (!registry_) registry_ = GetComponent<VehicleScriptsContainer>();
    return registry_.get();
}

AIVehicle* WheeledVehicleControl::AIVScript() {
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    return registry ? registry->aIVehicle.get() : nullptr;
}

const std::vector<float>& WheeledVehicleControl::Gears() const {
    // A static empty list lets the base return a reference that stays valid; with it, Ratio gives
    // 0.
    static const std::vector<float> none;
    return none;
}

vehicle_drive::Gearbox WheeledVehicleControl::Box() {
    // The gearbox is put together from the current fields on each call, so a change of gear or
    // ratios is seen at the next use.
    return {Gears(), AutomaticGear(), currentGear, NeutralGear, shiftDelay};
}

void WheeledVehicleControl::ShiftUp() { Box().ShiftUp(); }
void WheeledVehicleControl::ShiftDown() { Box().ShiftDown(); }

float WheeledVehicleControl::Ratio() const {
    const std::vector<float>& gears = Gears();
    // A gear outside the list gives 0 instead of reading past its end.
    if (currentGear < 0 || currentGear >= static_cast<int>(gears.size())) return 0.f;
    return gears[static_cast<size_t>(currentGear)];
}

void WheeledVehicleControl::MeasureSpeed(engine::Rigidbody* body) {
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    AIContoller* population = AIContoller::Instance();
    DistanceFromPlayerController* distance = registry ? registry->distanceFromPlayerController.get() : nullptr;
    // Extras stop only strictly beyond the limit. If the distance controller or the population is
    // missing, they stay on.
    stopExtras = distance && population && distance->distanceFromPlayerValue > population->distanceToStopAIExtras;
    speed = vehicle_drive::kSpeedUnit * engine::Magnitude(body->velocity());
    if (AIVehicle* driver = AIVScript()) driver->vehicleSpeed = speed;
}

void WheeledVehicleControl::AutomaticShift(float shiftUpRPM, float shiftDownRPM, float reverseBelow) {
    if (!AutomaticGear()) return;
    // The first matching branch ends the choice, even when its speed test fails. In gear 0 with
    // accel 1 and speed 8, nothing shifts, however high motorRPM is, because leaving reverse needs
    // a speed below 5.
    if (currentGear == 0 && accel > 0) {
        if (speed < 5) ShiftUp();
    } else if (currentGear == 1 && accel < 0) {
        if (speed < reverseBelow) ShiftDown();
    } else if (motorRPM > shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        // The speed test keeps wheels spinning near standstill from running up through the gears.
        ShiftUp();
    } else if (motorRPM < shiftDownRPM && currentGear >= 2) {
        // Low revs shift down no further than gear 1; reverse is reached only through the branch
        // for negative accel.
        ShiftDown();
    }
}

float WheeledVehicleControl::RunEngine(float dt) {
    // Each call keeps nine tenths of the old value, so with accel held at 1 it climbs 550, 1045
    // and on towards 5500, and with accel 0 it decays by a tenth per call.
    wantedRPM = 0.9f * wantedRPM + 550.f * accel;
    float sampleSum = 0;
    int sampleCount = 0;
    // The pass adds its samples through the references, so it must run before the torque is worked
    // out. The base version leaves both at zero.
    WheelPass(dt, sampleSum, sampleCount);
    return vehicle_drive::EngineTorque(motorRPM, sampleSum, sampleCount, Ratio(), curTorque, efficiencyTable,
                                       efficiencyTableStep);
}

float WheeledVehicleControl::SpeedSteerAngle(float maxSteer, float maxSteerAngle) const {
    // The divisor stays between 1 and maxSteerAngle. With steer 1, maxSteer 30 and maxSteerAngle
    // 10, the angle is 30 up to speed 10, 6 at speed 50 and never less than 3.
    return steer * maxSteer / engine::Mathf::Clamp(speed / maxSteerAngle, 1.f, maxSteerAngle);
}

void WheeledVehicleControl::DriveWheel(engine::WheelCollider& collider, float limitForward, float limitBackward,
                                       float driveTorque) const {
    vehicle_drive::DriveWheel(collider, {wantedRPM, brake, accel, NeutralGear, currentGear, speed, limitForward,
                                         limitBackward, driveTorque});
}

void WheeledVehicleControl::FrameMirrors(engine::AudioSource* idle, engine::AudioSource* nitro, bool& off,
                                         engine::Rigidbody* body) {
    AIVehicle* driver = AIVScript();
    vehicle_drive::FrameUpdate({driver, idle, nitro, off, Box(), motorRPM, powerShift, body});
    if (!driver || driver->vehicleStatus != VehicleStatus::Player) {
        // Clearing the timer while the player is not driving makes a new ride wait a full interval
        // before its first note.
        sinceNote_ = 0;
        return;
    }
    sinceNote_ += engine::Time::deltaTime();
    if (sinceNote_ < kDrivenNoteInterval) return;
    sinceNote_ = 0;
    VehicleReport::Note(DrivenNote(), gameObject(), {{"steer", steer}, {"accel", accel}});
}
