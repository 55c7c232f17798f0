/*
 * Shows the ammunition counts and grants bullets in return for an ad. WatchVideoAdToGetBullets
 * stores the chosen type and its amount and then starts the ad; RewardedAdCallBack later reads
 * those two fields, credits the stored bullets and refreshes the texts. The request has to come
 * first, because the callback takes no arguments and knows the purchase only from that state.
 */
#include "weapons/AmmoStoreController.hpp"

#include "core/base/EnumsClass.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "services/ShowAdsController.hpp"
#include "weapons/BulletCountController.hpp"
#include "weapons/WeaponReport.hpp"

#include <string>

SKY_DEFINE_COMPONENT(AmmoStoreController) {
    using A = AmmoStoreController;
    r.Field("_ammosCountTexts", &A::_ammosCountTexts);
    r.Method("EnableAmmoStore", &A::EnableAmmoStore);
    r.Method("DisableAmmoStore", &A::DisableAmmoStore);
    r.Method("UpdateAmmosText", &A::UpdateAmmosText);
    r.Method("WatchVideoAdToGetBullets", &A::WatchVideoAdToGetBullets);
    r.Method("GetBulletsToAdd", &A::GetBulletsToAdd);
    r.Method("RewardedAdCallBack", &A::RewardedAdCallBack);
}

namespace {
// The grant of each bullet type, by the type's value.
constexpr int kGrants[8] = {30, 30, 60, 15, 3, 200, 3, 3};
}  // namespace

void AmmoStoreController::EnableAmmoStore() {
    gameObject()->SetActive(true);
    // Map interaction is turned off while the store is open, and DisableAmmoStore turns it back
    // on.
    GameSignals::MapInteractionRequested().Invoke(false);
}

void AmmoStoreController::DisableAmmoStore() {
    GameSignals::MapInteractionRequested().Invoke(true);
    gameObject()->SetActive(false);
}

void AmmoStoreController::OnEnable() { UpdateAmmosText(); }

void AmmoStoreController::UpdateAmmosText() {
    BulletCountController* counts = BulletCountController::Instance();
    // The position in the list is the bullet type's value, so the texts must be arranged in the
    // order of the enumeration. An empty slot is skipped without shifting the others.
    for (size_t i = 0; i < _ammosCountTexts.size(); ++i)
        if (engine::Text* t = _ammosCountTexts[i].get()) {
            // The live counts when there are some, else the stored ones.
            const BulletType type = static_cast<BulletType>(i);
            const int n = counts ? counts->GetBulletsByType(type) : PlayerPrefsHandler::GetBackUpBullets(type);
            t->SetText(std::to_string(n));
        }
}

void AmmoStoreController::GetBulletsToAdd(int bulletType) {
    // Type 3 sets 15 and type 5 sets 200. A type outside 0 to 7 leaves the previous amount in
    // place, which is why the callback checks the type again before granting.
    if (bulletType >= 0 && bulletType < 8) ammoToAdd = kGrants[bulletType];
}

void AmmoStoreController::WatchVideoAdToGetBullets(int bulletId) {
    ShowAdsController* ads = ShowAdsController::Instance();
    // A missing ad controller is handled like a lost connection. Returning here leaves the pending
    // type and amount untouched, and no ad is started.
    if (!ads || !ads->IsInternetAvailable()) {
        if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
            if (engine::GameObject* panel = ui->turnOnInternetConnectionPanel.get()) panel->SetActive(true);
        WeaponReport::Note("ammo grant refused", {{"bulletType", bulletId}, {"reason", "offline"}});
        return;
    }
    // The type, the amount and the ad id are all set before the ad is shown, so they are already
    // in place however soon the callback arrives.
    _ammoTypeBeforeRewardedAd = bulletId;
    GetBulletsToAdd(bulletId);
    Data_Container::currentRewardedAdId = kAmmoAdId;
    WeaponReport::Note("ammo grant requested", {{"bulletType", bulletId}, {"amount", ammoToAdd}});
    ads->ShowInterstitialAd(!ads->isAdmobLimited, true);
}

void AmmoStoreController::RewardedAdCallBack() {
    // A pending type outside the table would write nothing; it is refused here with a note.
    if (_ammoTypeBeforeRewardedAd < 0 || _ammoTypeBeforeRewardedAd >= 8) {
        WeaponReport::Note("ammo grant refused", {{"bulletType", _ammoTypeBeforeRewardedAd}, {"reason", "no such type"}});
        return;
    }
    const BulletType type = static_cast<BulletType>(_ammoTypeBeforeRewardedAd);
    // The grant goes to the saved backup count, not to the live counter.
    PlayerPrefsHandler::IncreaseBackUpBullets(type, ammoToAdd);
    // The stored count is read after the increase, so the note carries the new total.
    WeaponReport::Note("ammo granted", {{"bulletType", _ammoTypeBeforeRewardedAd},
                                        {"amount", ammoToAdd},
                                        {"stored", PlayerPrefsHandler::GetBackUpBullets(type)}});
    UpdateAmmosText();
}
