/*
 * Turns custom events and ad impressions into entries of the "events" analytics queue. The ad
 * calls narrow step by step: TrackAdImpressionAdmob works out the ad type from a unit id, then
 * TrackAdImpression builds the field list and queues it.
 */
#include "services/ByteBrewManager.hpp"

#include "engine/Analytics.hpp"
#include "services/AdmobAdsController.hpp"

SKY_DEFINE_COMPONENT(ByteBrewManager) { Singleton<ByteBrewManager>::ReflectSingleton(r); }

const char* ByteBrewManager::ProviderName(AdNetworkProviderByteBrew provider) {
    switch (provider) {
        case AdNetworkProviderByteBrew::Admob: return "Admob";
        case AdNetworkProviderByteBrew::Max: return "Max";
        case AdNetworkProviderByteBrew::Ironsource: return "Ironsource";
    }
    // Reached only by a value outside the enum, such as a cast integer; the caller still gets a
    // valid string.
    return "Admob";
}

// An empty array, not null, keeps the fields an array for events that have none.
void ByteBrewManager::SendCustomEvent(const std::string& name) { SendCustomEvent(name, engine::Json::array()); }

void ByteBrewManager::SendCustomEvent(const std::string& name, const engine::Json& fields) {
    engine::Analytics::Enqueue("events", name, fields);
}

void ByteBrewManager::TrackAdImpression(const std::string& adType, AdNetworkProviderByteBrew provider,
                                        const std::string& unitId, double revenue, const std::string& location) {
    using engine::Json;
    // Fields are an array of [name, value] pairs rather than an object, which keeps them in this
    // order. Revenue stays a number while the others are text.
    engine::Analytics::Enqueue("events", "ad", Json::array({Json::array({"ad_type", adType}),
                                                            Json::array({"provider", ProviderName(provider)}),
                                                            Json::array({"unit_id", unitId}),
                                                            Json::array({"location", location}),
                                                            Json::array({"revenue", revenue})}));
}

// `adUnitId` serves only to find the type; the id that gets reported is `unitId`.
void ByteBrewManager::TrackAdImpressionAdmob(const std::string& adUnitId, AdNetworkProviderByteBrew provider,
                                             const std::string& unitId, double revenue, const std::string& location) {
    // This stays when no id matches, and also when there is no direct controller to compare with.
    std::string type = "interstitial";
    // Instance is called only after HasInstance has confirmed that there is one.
    if (AdmobAdsController* direct = AdmobAdsController::HasInstance() ? AdmobAdsController::Instance() : nullptr) {
        if (adUnitId == direct->_bannerID || adUnitId == direct->_bannerID_2) type = "banner";
        else if (adUnitId == direct->_rewarded_interstitialID) type = "rewarded";
        else if (adUnitId == direct->appOpenAd_id) type = "app_open";
    }
    TrackAdImpression(type, provider, unitId, revenue, location);
}
