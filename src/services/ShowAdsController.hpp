#pragma once
// The ad entry point of the whole game. Showing ads comes with the services; for now it
// holds the server-set switches and times that the core reads and writes.
#include "core/base/Singleton.hpp"


class ShowAdsController : public Singleton<ShowAdsController> {
    SKY_COMPONENT(ShowAdsController, Singleton<ShowAdsController>)
public:
    // Server flag: the direct ad network is limited; callers pass its negation.
    bool isAdmobLimited = false;
    // Game seconds of the last interstitial.
    float lastTimeInterstitialAdCalled = 0;
    float interstitialAdDelayTime = 0;
    // Server-set switch: show an interstitial when the player picks up a vehicle.
    bool doShowAdsOnVehiclePickup = true;

    // The ad entry point. Showing ads comes with the services; until then a request is noted
    // in the run report ("interstitial requested") and nothing is shown.
    virtual void ShowInterstitialAd(bool doForceAdmobAd, bool doConsiderAsRewardedAd);
    // True when the platform reports any network reachability.
    virtual bool IsInternetAvailable();
};
