#pragma once
// What an ad paid, as the ad wrappers raise it on the main thread: the hook for revenue analytics.
#include <cstdint>
#include <string>

struct AdPaid {
    std::string network;   // "admob" (the direct network) or "levelplay" (the mediation network)
    std::string format;    // "interstitial", "rewarded_interstitial", "app_open", "banner", "rewarded_video"
    std::string adUnitId;
    int64_t valueMicros = 0;
    std::string currencyCode;
    int precision = 0;     // the direct network's precision kind: 0 unknown, 1 estimated, 2 publisher, 3 precise
    std::string adSource;  // the ad source that filled it (the mediation network's ad network)
};
