#pragma once
// A scene piece that asks for an ad when it is enabled (panels, buttons).
#include "engine/Reflect.hpp"

class AdCaller : public engine::Component {
    SKY_COMPONENT(AdCaller, engine::Component)
public:
    bool doForceToPlayAdmobAd = true;
    bool doShowStaticAdOnEnable = true;
    bool doShowRewardedAdOnEnable = false;
    int currentRewardedAdId = 9999;

    void OnEnable() override;
    void ShowStaticAd(bool doConsiderAsRewardedAd);
    void ShowRewardedAd();
    bool IsInternetAvailable() const;
};
