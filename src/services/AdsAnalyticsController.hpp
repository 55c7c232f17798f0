#pragma once
// The analytics fan-out: one call from an ad wrapper or the session clock becomes events of the
// app-analytics service (service "app", ready once CrashlyticsInit holds its app handle), the
// progression service (GameAnalyticsController) and the event service (ByteBrewManager), each put in
// the analytics queue. It also adds up the direct network's revenue per ad unit ("tROAS" + unit)
// until 0.0001 and then reports it as one "ad_impression". The sum is reset only once that event
// is queued: offline, or before the app handle is there, it keeps growing instead of being dropped.
// Every entry point runs on the main thread; a call from another thread is handed to it first.
#include "core/base/Singleton.hpp"
#include "engine/Json.hpp"
#include "services/AdPaid.hpp"

#include <functional>
#include <optional>
#include <string>

enum class AdType {
    admob_appopen,
    admob_interstitial,
    admob_interstitial_asrewarded,
    admob_rewarded,
    admob_rewarded_interstitial,
    mediated_appopen,
    mediated_interstitial,
    mediated_interstitial_adrewarded,
    mediated_rewarded,
    mediated_rewarded_interstitial,
};
const char* AdTypeName(AdType type);

enum class BannerAdTypes { _first, _second };

// The mediation network's impression record.
struct MediationImpression {
    std::optional<double> revenue;
    std::string adNetwork, instanceName, adFormat;
};

class AdsAnalyticsController : public Singleton<AdsAnalyticsController> {
    SKY_COMPONENT(AdsAnalyticsController, Singleton<AdsAnalyticsController>)
public:
    // What the fan-out adds up to before it reports.
    static constexpr float kRevenueThreshold = 0.0001f;

    void Start() override;

    void SendCustomEvent(const std::string& eventName);
    void AdAnalysis(const std::string& eventName);
    void AdAnalysis(AdType type);
    void AdAnalysis(BannerAdTypes type);
    void PaidAdAnalytics(const MediationImpression& impression);
    // The direct network's paid event; `network` is the response's adapter (empty: no response).
    void PaidAdAnalytics(const std::string& adUnitId, const std::string& network, int64_t valueMicros,
                         const std::string& currencyCode, int precision);
    std::string getAdValue(const std::string& adUnitId) const;
    void setAdValue(const std::string& adUnitId, const std::string& value);
    // The saved sums, without a fan-out.
    static std::string GetSavedRevenue(const std::string& adUnitId);
    static void SetSavedRevenue(const std::string& adUnitId, const std::string& value);

    // A wrapper's paid report, as onAdPaid raises it.
    void OnAdPaid(const AdPaid& paid);
    // The wrappers' "ad analysis" report: noted, then sent by its name ("_first", "_second" are banners).
    static void Analysis(const std::string& type);
    // Off the main thread: hands `work` to it and answers true; on it: false (the caller goes on).
    static bool HandToMainThread(std::function<void()> work);
    // Whether sends may go: the ad entry point's answer, or the platform's without one.
    static bool Online();
    // The app-analytics handle of the service start-up is there.
    static bool AppReady();
    // Decimal text of a sum, as it is saved ("0.00004").
    static std::string DecimalText(float value);
    // Adds a direct impression to the unit's saved sum ("tROAS" + unit). At `threshold` or more, and
    // when `send`, the sum goes to the app-analytics service as one "ad_impression" and the saved
    // value becomes "0" only once that event is queued; otherwise the sum is kept. The event's id,
    // or empty when nothing was queued.
    static std::string AddDirectRevenue(const std::string& adUnitId, const std::string& network, int64_t valueMicros,
                                        const std::string& currencyCode, int precision, float threshold, bool send);
    // The six ordered fields of a mediation impression; the value as text or as a number.
    static engine::Json ImpressionFields(const std::string& source, const std::string& unitName,
                                         const std::string& format, double value, bool asText);

private:
    void Plain(const std::string& eventName, bool asError);
};
