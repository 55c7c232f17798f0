/*
 * Starts attribution in two steps and then turns shown ads into queued events. Start
 * pre-initialises with AppKey and initialises with the same key; InitSeSDK picks one answer code
 * and calls both callbacks before it returns. Only kOk sets initialised_, and trackAdImpression
 * queues nothing until it is set.
 */
#include "services/SolarEngine_InstanceManager.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Analytics.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(SolarEngine_InstanceManager) {
    using S = SolarEngine_InstanceManager;
    Singleton<S>::ReflectSingleton(r);
    r.Field("AppKey", &S::AppKey);
}

void SolarEngine_InstanceManager::Start() {
    AmbrelDebugExtensions::Log("attribution service: starting");
    PreInitSeSDK(AppKey);
    InitSeSDK(
        AppKey,
        [](int code, const std::string& data) {
            if (code != kOk)
                engine::Log::Info("attribution service: no attribution, code " + std::to_string(code) + " (" + CodeText(code) + ")");
            else engine::Log::Info("attribution service: attribution " + data);
        },
        [](int code) {
            engine::Log::Info("attribution service: initialisation answered code " + std::to_string(code) + " (" +
                              CodeText(code) + ")");
        });
}

const char* SolarEngine_InstanceManager::CodeText(int code) {
    switch (code) {
        case kOk: return "started";
        case kNoAppKey: return "no AppKey is set in the scene";
        case kNoQueue: return "the analytics queue is not open";
        case kNotPreInitialised: return "not pre-initialised with this key";
    }
    return "unknown";
}

void SolarEngine_InstanceManager::PreInitSeSDK(const std::string& appKey) {
    // An empty key counts as no pre-initialisation. The key is kept so that InitSeSDK can refuse a
    // different one.
    preInitialised_ = !appKey.empty();
    preInitialisedKey_ = appKey;
}

void SolarEngine_InstanceManager::InitSeSDK(const std::string& appKey,
                                            const std::function<void(int, const std::string&)>& attribution,
                                            const std::function<void(int)>& initialised) {
    // The first failing test decides the code: with an empty key and a closed queue the answer is
    // kNoAppKey, not kNoQueue.
    int code = kOk;
    if (appKey.empty()) code = kNoAppKey;
    else if (!preInitialised_ || appKey != preInitialisedKey_) code = kNotPreInitialised;
    else if (!engine::Analytics::IsOpen()) code = kNoQueue;
    // Set before either callback runs, so a callback can already track an impression. A later
    // failed call clears it again.
    initialised_ = code == kOk;
    engine::Report::Note("attribution initialised", {{"code", code}});
    if (initialised) initialised(code);
    if (!attribution) return;
    // The collectors attribute every event to the install that queued it.
    if (initialised_) attribution(kOk, "{\"install\":\"" + engine::Analytics::InstallId() + "\"}");
    else attribution(code, "");
}

bool SolarEngine_InstanceManager::trackAdImpression(const AttributionImpression& impression) {
    if (!initialised_) {
        AmbrelDebugExtensions::Log("attribution service: not started; the impression is not tracked");
        return false;
    }
    using engine::Json;
    // Each field is a pair of name and value inside an outer array, which keeps the fields in the
    // order written here.
    const std::string id = engine::Analytics::Enqueue(
        "attribution", "ad_impression",
        Json::array({Json::array({"ad_network_platform", impression.adNetworkPlatform}),
                     Json::array({"ad_type", impression.adType}), Json::array({"placement_id", impression.placementId}),
                     Json::array({"mediation_platform", impression.mediationPlatform}),
                     Json::array({"ecpm", impression.ecpm}), Json::array({"currency", impression.currency}),
                     Json::array({"rendered", impression.rendered})}));
    // An empty id from the queue becomes false, so the caller can tell a queued impression from
    // one that was not taken.
    return !id.empty();
}
