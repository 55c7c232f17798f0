/*
 * Registers each interval under its member's own name, so a new interval needs a line here as well
 * as a member in the struct. A default-built record is also what DeltaTimerPerformanceHandler
 * falls back to, so the struct's initial values count in play.
 */
#include "core/settings/DeltaTimerPerformanceMode_DC.hpp"

SKY_DEFINE_RECORD(DeltaTimerPerformanceMode_DC) {
    using D = DeltaTimerPerformanceMode_DC;
    r.Field("CreateAIDeltaTime", &D::CreateAIDeltaTime);
    r.Field("CreatePoliceAIDeltaTime", &D::CreatePoliceAIDeltaTime);
    r.Field("AIVehicleDeltaTime", &D::AIVehicleDeltaTime);
    r.Field("DestroyGameObjectDeltaTime", &D::DestroyGameObjectDeltaTime);
    r.Field("awakeAiSensesDeltaTime", &D::awakeAiSensesDeltaTime);
    r.Field("VehicleControlDeltaTime", &D::VehicleControlDeltaTime);
    r.Field("WaysControlDeltaTime", &D::WaysControlDeltaTime);
    r.Field("BikeControlDeltaTime", &D::BikeControlDeltaTime);
    r.Field("DetachableObjectsDeltaTime", &D::DetachableObjectsDeltaTime);
    r.Field("CheckToRemoveStarDeltaTime", &D::CheckToRemoveStarDeltaTime);
}
