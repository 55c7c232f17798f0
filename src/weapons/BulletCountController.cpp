#include "weapons/BulletCountController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "weapons/RaycastFireController.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(BulletCountController) {
    Singleton<BulletCountController>::ReflectSingleton(r);
    using B = BulletCountController;
    r.Method("InitializedAmmoArrayFromDataBase", &B::InitializedAmmoArrayFromDataBase);
    r.Method("PushAmmoArrayValuesToDataBase", &B::PushAmmoArrayValuesToDataBase);
}

namespace {
BulletType CurrentType() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    RaycastFireController* shooter = scene ? scene->raycastFireController.get() : nullptr;
    return shooter ? shooter->currentWeaponBulletTypes : BulletType::_5p56mm;
}
}  // namespace

int BulletCountController::currentBullets() const { return GetBulletsByType(CurrentType()); }

void BulletCountController::SetCurrentBullets(int value) {
    const int slot = static_cast<int>(CurrentType());
    if (slot >= 0 && slot < kBulletTypeCount && slot < static_cast<int>(bulletsArrays.size()))
        bulletsArrays[slot] = value;
    onCurrentBulletsValueChange.Invoke();
}

int BulletCountController::GetBulletsByType(BulletType bulletType) const {
    const int slot = static_cast<int>(bulletType);
    if (slot < 0 || slot >= static_cast<int>(bulletsArrays.size())) return -1;
    return bulletsArrays[slot];
}

void BulletCountController::InitializedAmmoArrayFromDataBase() {
    std::vector<int> stored(kBulletTypeCount);
    for (int i = 0; i < kBulletTypeCount; ++i) stored[i] = PlayerPrefsHandler::GetBackUpBullets(static_cast<BulletType>(i));
    const bool loaded = synced_.size() == stored.size() && bulletsArrays.size() == stored.size();
    std::vector<int> next = stored;
    if (loaded) {
        // The store moved by a grant (or a spend) since we last saw it: apply only that change to
        // the live counts, which may be lower than the store by the shots fired since.
        for (int i = 0; i < kBulletTypeCount; ++i)
            next[i] = std::max(0, bulletsArrays[i] + (stored[i] - synced_[i]));
    }
    bulletsArrays = std::move(next);
    synced_ = std::move(stored);
}

void BulletCountController::PushAmmoArrayValuesToDataBase() {
    synced_.resize(bulletsArrays.size());
    for (size_t i = 0; i < bulletsArrays.size(); ++i) {
        // Noted before the write: the store's change event must not count this as a grant.
        synced_[i] = bulletsArrays[i];
        PlayerPrefsHandler::SetBackUpBullets(static_cast<BulletType>(i), bulletsArrays[i]);
    }
}

void BulletCountController::PickAmmo(BulletType bulletsType, int amountAmmo) {
    PlayerPrefsHandler::IncreaseBackUpBullets(bulletsType, amountAmmo);
}

void BulletCountController::OnEnable() {
    listener_ = PlayerPrefsHandler::onBulletsUpdateInDataBase.AddListener(
        [this] { InitializedAmmoArrayFromDataBase(); }, this);
    // A fresh start from the store: nothing is live yet to merge with.
    synced_.clear();
    InitializedAmmoArrayFromDataBase();
}

void BulletCountController::OnDisable() {
    // Listener first: each write-back raises the store's change event.
    PlayerPrefsHandler::onBulletsUpdateInDataBase.RemoveListener(listener_);
    PushAmmoArrayValuesToDataBase();
}
