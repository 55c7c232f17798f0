/*
 * Picks the set of update intervals that belongs to the current tier. SetQualitySetting stores the
 * tier, and the interval getters go through Current, which looks the asset up anew on each call,
 * so a changed mobileMode shows at the next query.
 */
#include "core/settings/DeltaTimerPerformanceHandler.hpp"

#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(DeltaTimerPerformanceHandler) {
    using D = DeltaTimerPerformanceHandler;
    // UltraQuality is not listed; its value is the same as HighQuality's, 2.
    engine::RegisterEnum<MobileMode>({{"LowQuality", MobileMode::LowQuality},
                                      {"MediumQuality", MobileMode::MediumQuality},
                                      {"HighQuality", MobileMode::HighQuality}});
    Singleton<D>::ReflectSingleton(r);
    r.Field("mobileMode", &D::mobileMode);
    r.Field("currentQuality", &D::currentQuality);
    r.Method("SetQualitySetting", &D::SetQualitySetting);
}

// Stores the tier unchecked and leaves the range test to Current. The note holds the intervals in
// force, so a tier without an asset reports the defaults.
void DeltaTimerPerformanceHandler::SetQualitySetting(int tier) {
    mobileMode = tier;
    const DeltaTimerPerformanceMode_DC& d = Current();
    engine::Report::Note("update intervals set", {{"mobileMode", mobileMode},
                                                  {"CreateAIDeltaTime", d.CreateAIDeltaTime},
                                                  {"AIVehicleDeltaTime", d.AIVehicleDeltaTime},
                                                  {"DestroyGameObjectDeltaTime", d.DestroyGameObjectDeltaTime},
                                                  {"WaysControlDeltaTime", d.WaysControlDeltaTime}});
}

// A negative tier, one past the list and an empty slot all give the defaults: with two assets,
// tier 2 does. The slot is tested last, so a bad index never reaches the list.
const DeltaTimerPerformanceMode_DC& DeltaTimerPerformanceHandler::Current() const {
    // Static because it is returned by reference and must outlive the call.
    static const DeltaTimerPerformanceMode_DC kDefaults{};
    // A saved tier outside the scene's list (a damaged store) reads the defaults, reported once.
    if (mobileMode < 0 || mobileMode >= static_cast<int>(currentQuality.size()) || !currentQuality[mobileMode]) {
        engine::Log::WarningOnce("device-tier-intervals", "update intervals: no asset for tier " +
                                                              std::to_string(mobileMode) + "; the defaults are used");
        return kDefaults;
    }
    return *currentQuality[mobileMode].get();
}
