/*
 * Turns ad and custom events into calls to three analytics services, with two routes through the
 * code. Named events end in Plain, which passes the bare name to each service. Paid reports arrive
 * through the listeners set in Start and split in OnAdPaid: direct-network revenue is added to a
 * sum saved per ad unit, while a mediated impression becomes an event of its own. The sending
 * methods first move themselves to the main thread, then ask Online; offline, named events and
 * mediated impressions are dropped, but direct revenue is still saved.
 */
#include "services/AdsAnalyticsController.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Analytics.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Network.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "services/AdmobAdsController.hpp"
#include "services/ByteBrewManager.hpp"
#include "services/CrashlyticsInit.hpp"
#include "services/GameAnalyticsController.hpp"
#include "services/LevelPlayAdsController.hpp"
#include "services/ShowAdsController.hpp"

#include <charconv>
#include <cstdlib>

// The base class registers its reflection first; SendCustomEvent is then made callable by its
// name.
SKY_DEFINE_COMPONENT(AdsAnalyticsController) {
    Singleton<AdsAnalyticsController>::ReflectSingleton(r);
    r.Method("SendCustomEvent", &AdsAnalyticsController::SendCustomEvent);
}

namespace {
using engine::Json;

// One event field as a two-element array, name then value. A list of such pairs keeps the order in
// which the fields were written.
Json Field(const char* name, Json value) { return Json::array({name, std::move(value)}); }

// True means the work is already queued, so the caller must return at once or the event would be
// sent twice.
bool OffMain(std::function<void()> work) { return AdsAnalyticsController::HandToMainThread(std::move(work)); }
}  // namespace

// The queued work usually calls the same method again. On that second pass this answers false, so
// the body runs once, on the main thread.
bool AdsAnalyticsController::HandToMainThread(std::function<void()> work) {
    if (engine::MainThreadQueue::OnMainThread()) return false;
    engine::MainThreadQueue::Enqueue(std::move(work));
    return true;
}

// The names stand in the order of the AdType enumerators, which index the table without a range
// check. A new enumerator needs its name at the same position here, or later types get the wrong
// event name.
const char* AdTypeName(AdType type) {
    static const char* names[] = {"admob_appopen",         "admob_interstitial",        "admob_interstitial_asrewarded",
                                  "admob_rewarded",        "admob_rewarded_interstitial", "mediated_appopen",
                                  "mediated_interstitial", "mediated_interstitial_adrewarded", "mediated_rewarded",
                                  "mediated_rewarded_interstitial"};
    return names[static_cast<int>(type)];
}

void AdsAnalyticsController::Start() {
    // Paid reports come from both wrappers on the main thread.
    if (AdmobAdsController* direct = AdmobAdsController::HasInstance() ? AdmobAdsController::Instance() : nullptr)
        direct->onAdPaid.AddListener([](const AdPaid& paid) {
            if (AdsAnalyticsController* me = Instance()) me->OnAdPaid(paid);
        });
    if (LevelPlayAdsController* mediated = LevelPlayAdsController::HasInstance() ? LevelPlayAdsController::Instance() : nullptr)
        mediated->onAdPaid.AddListener([](const AdPaid& paid) {
            if (AdsAnalyticsController* me = Instance()) me->OnAdPaid(paid);
        });
}

bool AdsAnalyticsController::Online() {
    if (ShowAdsController* ads = ShowAdsController::HasInstance() ? ShowAdsController::Instance() : nullptr)
        return ads->IsInternetAvailable();
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

bool AdsAnalyticsController::AppReady() {
    CrashlyticsInit* start = CrashlyticsInit::HasInstance() ? CrashlyticsInit::Instance() : nullptr;
    return start && start->app;
}

// Fixed notation gives the shortest digits that read back as the same float and never an exponent.
// If the conversion fails, the text is "0".
std::string AdsAnalyticsController::DecimalText(float value) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : "0";
}

void AdsAnalyticsController::Plain(const std::string& eventName, bool asError) {
    if (!Online()) return;
    // An empty id from Enqueue means the event was not queued. Sending is checked first, so an
    // event held back because sending is off is not logged as a failure.
    if (AppReady() && engine::Analytics::Sending() && engine::Analytics::Enqueue("app", eventName).empty()) {
        const std::string line = "app analytics: " + eventName + " was not logged";
        if (asError) engine::Log::Error(line);
        else AmbrelDebugExtensions::Log(line);
    }
    if (GameAnalyticsController* progression = GameAnalyticsController::Instance()) progression->SendCustomEvent(eventName);
    if (ByteBrewManager* events = ByteBrewManager::HasInstance() ? ByteBrewManager::Instance() : nullptr)
        events->SendCustomEvent(eventName);
}

void AdsAnalyticsController::SendCustomEvent(const std::string& eventName) {
    // The name is captured by value because the caller's string may be gone when the queue runs,
    // and the instance is looked up again for the same reason.
    if (OffMain([eventName] { if (auto* me = Instance()) me->SendCustomEvent(eventName); })) return;
    Plain(eventName, false);
}

// Same route as SendCustomEvent, except that a failed enqueue is logged as an error.
void AdsAnalyticsController::AdAnalysis(const std::string& eventName) {
    if (OffMain([eventName] { if (auto* me = Instance()) me->AdAnalysis(eventName); })) return;
    Plain(eventName, true);
}

void AdsAnalyticsController::AdAnalysis(AdType type) { AdAnalysis(std::string(AdTypeName(type))); }

// The mediated banner setting wins over the banner count, and without the ad entry point the
// single prefix stays. With two direct banners, _second gives "ad_banner_admob_double_second".
void AdsAnalyticsController::AdAnalysis(BannerAdTypes type) {
    ShowAdsController* ads = ShowAdsController::HasInstance() ? ShowAdsController::Instance() : nullptr;
    std::string prefix = "ad_banner_admob_single";
    if (ads && ads->doShowMediatedBanner) prefix = "ad_banner_mediated";
    else if (ads && ads->bannerCountType != BannerCountType::SingleBanner) prefix = "ad_banner_admob_double";
    AdAnalysis(prefix + (type == BannerAdTypes::_first ? "_first" : "_second"));
}

void AdsAnalyticsController::Analysis(const std::string& type) {
    // Noted before the instance check, so the report keeps the call even when there is no
    // component to send it.
    engine::Report::Note("ad analysis", {{"type", type}});
    AdsAnalyticsController* me = Instance();
    if (!me) return;
    if (type == "_first") me->AdAnalysis(BannerAdTypes::_first);
    else if (type == "_second") me->AdAnalysis(BannerAdTypes::_second);
    else me->AdAnalysis(type);
}

void AdsAnalyticsController::PaidAdAnalytics(const MediationImpression& impression) {
    if (OffMain([impression] { if (auto* me = Instance()) me->PaidAdAnalytics(impression); })) return;
    if (!Online()) return;
    // An impression without revenue is still reported, with the value 0.
    const double value = impression.revenue.value_or(0);
    auto fields = [&](bool asText) {
        // The event service gets the value as text and the other two get a number, so the list is
        // built anew for each service.
        return ImpressionFields(impression.adNetwork, impression.instanceName, impression.adFormat, value, asText);
    };
    if (AppReady()) engine::Analytics::Enqueue("app", "ad_impression", fields(false), {{"currency", "USD"}, {"value", value}});
    if (ByteBrewManager* events = ByteBrewManager::HasInstance() ? ByteBrewManager::Instance() : nullptr)
        events->SendCustomEvent("ad_impression", fields(true));
    if (GameAnalyticsController* progression = GameAnalyticsController::Instance())
        progression->SendCustomEvent("ad_impression", fields(false));
}

void AdsAnalyticsController::PaidAdAnalytics(const std::string& adUnitId, const std::string& network, int64_t valueMicros,
                                             const std::string& currencyCode, int precision) {
    if (OffMain([=] { if (auto* me = Instance()) me->PaidAdAnalytics(adUnitId, network, valueMicros, currencyCode, precision); }))
        return;
    // Offline the revenue waits in the sum rather than being dropped; so does the rest.
    if (!Online()) {
        AddDirectRevenue(adUnitId, network, valueMicros, currencyCode, precision, kRevenueThreshold, false);
        return;
    }
    // Without the app handle the sum is only saved, yet the two services below still get this
    // impression.
    AddDirectRevenue(adUnitId, network, valueMicros, currencyCode, precision, kRevenueThreshold, AppReady());
    if (ByteBrewManager* events = ByteBrewManager::HasInstance() ? ByteBrewManager::Instance() : nullptr)
        events->TrackAdImpressionAdmob(adUnitId, AdNetworkProviderByteBrew::Admob, adUnitId, static_cast<double>(valueMicros),
                                       "default");
    if (GameAnalyticsController* progression = GameAnalyticsController::Instance())
        progression->SendCustomEvent("ad_impression",
                                     Json::array({Field("ad_platform", "admob"), Field("ad_source", "admob"),
                                                  Field("ad_unit_name", network), Field("ad_format", adUnitId),
                                                  Field("currency", "USD"), Field("value", valueMicros)}));
}

engine::Json AdsAnalyticsController::ImpressionFields(const std::string& source, const std::string& unitName,
                                                     const std::string& format, double value, bool asText) {
    // std::to_string writes six decimals, so 0.0123 becomes "0.012300".
    Json v = asText ? Json(std::to_string(value)) : Json(value);
    return Json::array({Field("ad_platform", "ironSource"), Field("ad_source", source), Field("ad_unit_name", unitName),
                        Field("ad_format", format), Field("currency", "USD"), Field("value", v)});
}

std::string AdsAnalyticsController::AddDirectRevenue(const std::string& adUnitId, const std::string& network,
                                                     int64_t valueMicros, const std::string& currencyCode, int precision,
                                                     float threshold, bool send) {
    // A unit without a saved value reads as "0", and text that is not a number also parses as 0.
    const float saved = std::strtof(GetSavedRevenue(adUnitId).c_str(), nullptr);
    const float sum = saved + static_cast<float>(valueMicros) / 1000000.f;
    std::string id;
    if (send && sum >= threshold) {
        static const char* precisions[] = {"UNKNOWN", "ESTIMATED", "PUBLISHER_PROVIDED", "PRECISE"};
        // A precision outside 0 to 3 is reported as "UNKNOWN" instead of reading past the table.
        const char* precisionName = precisions[precision >= 0 && precision <= 3 ? precision : 0];
        id = engine::Analytics::Enqueue("app", "ad_impression",
                                        Json::array({Field("value", static_cast<double>(sum)), Field("currency", currencyCode),
                                                     Field("precision", precisionName), Field("network", network)}),
                                        {{"currency", currencyCode}, {"value", static_cast<double>(sum)}});
        // Logged only while sending is on; with sending off an empty id is expected, and the sum
        // is kept either way.
        if (id.empty() && engine::Analytics::Sending())
            engine::Log::Error("app analytics: the revenue of " + adUnitId + " was not logged; it is kept");
    }
    // Reset only once the event is safely queued; otherwise the sum waits for the next impression.
    SetSavedRevenue(adUnitId, id.empty() ? DecimalText(sum) : "0");
    if (!id.empty()) engine::Report::Note("revenue sent", {{"unit", adUnitId}, {"value", static_cast<double>(sum)}});
    return id;
}

std::string AdsAnalyticsController::getAdValue(const std::string& adUnitId) const { return GetSavedRevenue(adUnitId); }

// Replaces the sum without sending anything; the next direct impression of the unit adds to this
// value.
void AdsAnalyticsController::setAdValue(const std::string& adUnitId, const std::string& value) {
    SetSavedRevenue(adUnitId, value);
}

std::string AdsAnalyticsController::GetSavedRevenue(const std::string& adUnitId) {
    // Each ad unit has its own key, so the sums of different units never mix. The write below must
    // use the same prefix.
    return engine::PrefStore::Global().GetString("tROAS" + adUnitId, "0");
}

void AdsAnalyticsController::SetSavedRevenue(const std::string& adUnitId, const std::string& value) {
    engine::PrefStore::Global().SetString("tROAS" + adUnitId, value);
}

// The network name picks the route: "admob" goes to the saved sum in whole micros, anything else
// is sent as a mediated impression.
void AdsAnalyticsController::OnAdPaid(const AdPaid& paid) {
    if (paid.network == "admob") {
        PaidAdAnalytics(paid.adUnitId, paid.adSource.empty() ? "admob" : paid.adSource, paid.valueMicros, paid.currencyCode,
                        paid.precision);
        return;
    }
    MediationImpression impression;
    // Micros become whole currency units here, so 12300 gives 0.0123.
    impression.revenue = static_cast<double>(paid.valueMicros) / 1000000.0;
    impression.adNetwork = paid.adSource;
    impression.instanceName = paid.adUnitId;
    impression.adFormat = paid.format;
    PaidAdAnalytics(impression);
}
