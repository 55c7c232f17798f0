#pragma once
// The attribution service, over the game's analytics queue (service "attribution"). At start it is
// pre-initialised and initialised with the scene's AppKey; the initialisation answer and the
// attribution answer (the install the collectors count events under) are logged by their codes and
// data, never with the key. Without a key or an open queue it stays unstarted and says why.
#include "core/base/Singleton.hpp"

#include <functional>
#include <string>

// One shown ad, as the attribution service takes it.
struct AttributionImpression {
    std::string adNetworkPlatform, adType, placementId, mediationPlatform, currency;
    double ecpm = 0;
    bool rendered = true;
};

class SolarEngine_InstanceManager : public Singleton<SolarEngine_InstanceManager> {
    SKY_COMPONENT(SolarEngine_InstanceManager, Singleton<SolarEngine_InstanceManager>)
public:
    std::string AppKey;

    // Answer codes of the initialisation and of the attribution.
    static constexpr int kOk = 0;
    static constexpr int kNoAppKey = 1;
    static constexpr int kNoQueue = 2;
    static constexpr int kNotPreInitialised = 3;

    void Start() override;
    void PreInitSeSDK(const std::string& appKey);
    // `attribution` gets a code and, at 0, the attribution data; `initialised` gets a code.
    void InitSeSDK(const std::string& appKey, const std::function<void(int, const std::string&)>& attribution,
                   const std::function<void(int)>& initialised);
    // Queues the impression; false (logged) before the service started.
    bool trackAdImpression(const AttributionImpression& impression);

    static const char* CodeText(int code);
    bool preInitialised() const { return preInitialised_; }
    bool initialised() const { return initialised_; }

private:
    bool preInitialised_ = false;
    bool initialised_ = false;
    std::string preInitialisedKey_;
};
