#pragma once
// The event-analytics service: custom events and ad events, queued for the collectors as service "events".
#include "core/base/Singleton.hpp"
#include "engine/Json.hpp"

#include <string>

enum class AdNetworkProviderByteBrew { Admob, Max, Ironsource };

class ByteBrewManager : public Singleton<ByteBrewManager> {
    SKY_COMPONENT(ByteBrewManager, Singleton<ByteBrewManager>)
public:
    void SendCustomEvent(const std::string& name);
    // With ordered [name, text] fields.
    void SendCustomEvent(const std::string& name, const engine::Json& fields);
    void TrackAdImpression(const std::string& adType, AdNetworkProviderByteBrew provider, const std::string& unitId,
                           double revenue, const std::string& location);
    // The ad type from the direct network's unit ids: banner, interstitial, rewarded, app-open; else interstitial.
    void TrackAdImpressionAdmob(const std::string& adUnitId, AdNetworkProviderByteBrew provider, const std::string& unitId,
                                double revenue, const std::string& location);
    static const char* ProviderName(AdNetworkProviderByteBrew provider);
};
