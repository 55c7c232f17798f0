#pragma once
// The rate-us panel: the player picks one to five stars; four or five mark the game as rated
// and open its store page two real seconds later, fewer (or "not now") close the panel with an
// interstitial. As a pop-up it closes itself after use; embedded in a menu it stays.
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class GameObject;
}

class RateUsPannelHandler : public engine::Component {
    SKY_COMPONENT(RateUsPannelHandler, engine::Component)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    bool isDropDownRateUsPannel = true;
    // The lit star images, first star first.
    std::vector<GameObjectRef> stars;
    GameObjectRef rateUsButton;
    GameObjectRef notNowButton;
    GameObjectRef thanksToRateUsWindow;
    int givenStars = 0;

    // Real seconds the thank-you window shows before the panel ends.
    static constexpr float kThanksTime = 2.f;

    void OnEnable() override;

    // Star n (1 to 5) chosen: stars below n lit, the two buttons shown.
    void StarClicked(int star);
    void RateUsButtonClicked();
    void NotNowButtonClicked();
    void AfterRateUsContinued();
    void AfterRateUsNotContinued();
    void ResetRateUsData();

    // The saved boolean "IsUserRated": true once the player has rated the game.
    static bool IsUserRated();
    static void SetIsUserRated(bool rated);

private:
    void HidePopUp();
    static void RequestInterstitial();
};
