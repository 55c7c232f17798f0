#include "weapons/PlayerGunsBaseInformation.hpp"

#include "core/GameObjectsContainer.hpp"
#include "core/PlayerCharacterScriptsContainer.hpp"
#include "engine/Log.hpp"
#include "weapons/BulletCountController.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/RaycastFireController.hpp"
#include "weapons/WeaponSelector.hpp"

#include <string>

SKY_DEFINE_COMPONENT(PlayerGunsBaseInformation) {
    using G = PlayerGunsBaseInformation;
    r.Field("bulletType", &G::bulletType);
    r.Field("projectilecount", &G::projectilecount);
    r.Field("_tempAmmo", &G::_tempAmmo);
    r.Field("clipSize", &G::clipSize);
}

namespace {
void RefreshHud() {
    if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
        if (WeaponSelector* rack = p->weaponSelector.get()) rack->UpdateAmmoTextAndBar();
}
}  // namespace

void PlayerGunsBaseInformation::Awake() {
    if (clipSize < 1) {
        engine::Log::Error(this, "gun '" + gameObject()->name + "': clip size " + std::to_string(clipSize) +
                                     " is not positive; it holds 1");
        clipSize = 1;
    }
}

void PlayerGunsBaseInformation::SetTempAmmo(int value) {
    _tempAmmo = value;
    RefreshHud();
}

int PlayerGunsBaseInformation::totalAmmosInDB() const {
    BulletCountController* counts = BulletCountController::Instance();
    return counts ? counts->currentBullets() : 0;
}

void PlayerGunsBaseInformation::SetTotalAmmosInDB(int value) {
    if (BulletCountController* counts = BulletCountController::Instance()) counts->SetCurrentBullets(value);
}

void PlayerGunsBaseInformation::OnEnable() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    if (PlayerShootingController* shooting = p ? p->shootingController.get() : nullptr)
        shooting->playerGunsBaseInformation = this;
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance())
        if (RaycastFireController* shooter = scene->raycastFireController.get())
            shooter->currentWeaponBulletTypes = bulletType;
    RefreshHud();
}
