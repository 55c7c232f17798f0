/*
 * Reports ad events and ad revenue to the app analytics and passes the application's pause to the
 * mediation controller. The reporting methods first offer their work to the main thread and return
 * if it was handed over; the second run finds the instance anew and then obeys sendAnalytics.
 * Mediated revenue is queued impression by impression, while direct revenue goes through the
 * adding-up in AdsAnalyticsController.
 */
#include "services/VemraAnalysisManager.hpp"

#include "engine/Analytics.hpp"
#include "engine/Log.hpp"
#include "services/LevelPlayAdsController.hpp"

SKY_DEFINE_RECORD(FirebaseRemoteData) {
    using F = FirebaseRemoteData;
    engine::RegisterEnum<DataType>({{"NUMBER", DataType::NUMBER},
                                    {"STRING", DataType::STRING},
                                    {"BOOLEAN", DataType::BOOLEAN},
                                    {"JSON", DataType::JSON}});
    r.Field("name", &F::name);
    r.Field("type", &F::type);
    r.Field("DefaultValue_Number", &F::DefaultValue_Number);
    r.Field("DefaultValue_String", &F::DefaultValue_String);
    r.Field("DefaultValue_Boolean", &F::DefaultValue_Boolean);
    r.Field("DefaultValue_Json", &F::DefaultValue_Json);
}

SKY_DEFINE_COMPONENT(VemraAnalysisManager) {
    using V = VemraAnalysisManager;
    Singleton<V>::ReflectSingleton(r);
    r.Field("sendAnalytics", &V::sendAnalytics);
    r.Field("remote_Data", &V::remote_Data);
    r.Method("AdAnalysis", static_cast<void (V::*)(const std::string&)>(&V::AdAnalysis));
}

namespace {
// Ad kit reports may come from another thread: the work runs on the main thread.
bool OffMain(std::function<void()> work) { return AdsAnalyticsController::HandToMainThread(std::move(work)); }
}  // namespace

void VemraAnalysisManager::OnApplicationPause(bool paused) {
    // HasInstance is asked first, so a pause without a mediation controller does nothing.
    if (LevelPlayAdsController* mediated = LevelPlayAdsController::HasInstance() ? LevelPlayAdsController::Instance() : nullptr)
        mediated->SetPauseState(paused);
}

void VemraAnalysisManager::AdAnalysis(const std::string& eventName) {
    // The name is captured by value because the work may run after this call has returned. The
    // instance is looked up again at that point, since this one may be gone by then.
    if (OffMain([eventName] { if (auto* me = Instance()) me->AdAnalysis(eventName); })) return;
    if (!sendAnalytics) return;
    // An empty id is logged as an error only while analytics is sending; with sending off it
    // passes silently.
    if (engine::Analytics::Enqueue("app", eventName).empty() && engine::Analytics::Sending())
        engine::Log::Error("app analytics: " + eventName + " was not logged");
}

void VemraAnalysisManager::PaidAdAnalytics(const MediationImpression& impression) {
    if (OffMain([impression] { if (auto* me = Instance()) me->PaidAdAnalytics(impression); })) return;
    if (!sendAnalytics) return;
    // An impression that carries no revenue is still queued, with a value of 0.
    const double value = impression.revenue.value_or(0);
    // Here the unit is the impression's ad format and the format its instance.
    engine::Analytics::Enqueue("app", "ad_impression",
                               AdsAnalyticsController::ImpressionFields(impression.adNetwork, impression.adFormat,
                                                                        impression.instanceName, value, false),
                               {{"currency", "USD"}, {"value", value}});
}

void VemraAnalysisManager::PaidAdAnalytics(const std::string& adUnitId, const std::string& network, int64_t valueMicros,
                                           const std::string& currencyCode, int precision) {
    if (OffMain([=] { if (auto* me = Instance()) me->PaidAdAnalytics(adUnitId, network, valueMicros, currencyCode, precision); }))
        return;
    if (!sendAnalytics) return;
    // The amount stays in micros, millionths of the currency unit, so the threshold of 0.01
    // corresponds to 10000 of them.
    AdsAnalyticsController::AddDirectRevenue(adUnitId, network, valueMicros, currencyCode, precision, kRevenueThreshold, true);
}
