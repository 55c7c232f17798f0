#pragma once
// A lighter analytics path kept beside the fan-out: it passes the application's pause and resume to
// the mediation wrapper, and has the fan-out's ad events in a simpler form (app-analytics only,
// gated by sendAnalytics): the direct network's revenue adds up per unit ("tROAS" + unit) to 0.01
// and the saved sum is reset only once its "ad_impression" is queued.
#include "core/base/Singleton.hpp"
#include "services/AdsAnalyticsController.hpp"

#include <string>
#include <vector>

enum class DataType { NUMBER, STRING, BOOLEAN, JSON };

// A remote setting's name, kind and defaults (kept with the scene; nothing reads them yet).
struct FirebaseRemoteData {
    SKY_RECORD(FirebaseRemoteData)
public:
    std::string name;
    DataType type = DataType::NUMBER;
    double DefaultValue_Number = 0;
    std::string DefaultValue_String;
    bool DefaultValue_Boolean = false;
    std::string DefaultValue_Json;
};

class VemraAnalysisManager : public Singleton<VemraAnalysisManager> {
    SKY_COMPONENT(VemraAnalysisManager, Singleton<VemraAnalysisManager>)
public:
    static constexpr float kRevenueThreshold = 0.01f;

    bool sendAnalytics = true;
    std::vector<FirebaseRemoteData> remote_Data;

    void OnApplicationPause(bool paused) override;
    void AdAnalysis(const std::string& eventName);
    void PaidAdAnalytics(const MediationImpression& impression);
    void PaidAdAnalytics(const std::string& adUnitId, const std::string& network, int64_t valueMicros,
                         const std::string& currencyCode, int precision);
};
