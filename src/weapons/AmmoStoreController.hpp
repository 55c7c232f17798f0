#pragma once
// The ammunition store: the stored count of every bullet type, and a fixed grant of one type
// paid once a rewarded advertisement has been watched.
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class Text;
}

class AmmoStoreController : public engine::Component {
    SKY_COMPONENT(AmmoStoreController, engine::Component)
public:
    std::vector<engine::Ref<engine::Text>> _ammosCountTexts;
    int _ammoTypeBeforeRewardedAd = 0;
    int ammoToAdd = 0;

    static constexpr int kAmmoAdId = 201;

    void EnableAmmoStore();
    void DisableAmmoStore();
    void UpdateAmmosText();
    void WatchVideoAdToGetBullets(int bulletId);
    // The store's grant of a type; a type outside 0..7 leaves the amount as it was.
    void GetBulletsToAdd(int bulletType);
    void RewardedAdCallBack();

    void OnEnable() override;
};
