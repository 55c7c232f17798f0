/*
 * Runs the weapon wheel: opening it refreshes icons and ammunition, and a button's slot number
 * becomes changes to the hand, the shooting mode and the saved selection. WeaponButtonClicked is
 * the way in; it branches on flight first, then on the slot, and closes the wheel once a choice is
 * made. Slots 0 and 1 are hand weapons, 2 and 3 are guns, and other numbers empty the hand, which
 * is saved as -1.
 */
#include "weapons/GamePlayInventoryController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "player/PlayerCombat.hpp"
#include "services/ShowAdsController.hpp"
#include "weapons/BulletCountController.hpp"
#include "weapons/PlayerGunsBaseInformation.hpp"
#include "weapons/WeaponReport.hpp"
#include "weapons/WeaponSelector.hpp"

#include <exception>

SKY_DEFINE_COMPONENT(GamePlayInventoryController) {
    using G = GamePlayInventoryController;
    r.Field("pricesForWeapons", &G::pricesForWeapons);
    r.Field("inventory_OneHanded", &G::inventory_OneHanded);
    r.Field("inventory_Pistol", &G::inventory_Pistol);
    r.Field("inventory_TwoHanded", &G::inventory_TwoHanded);
    r.Field("inventory_RPG", &G::inventory_RPG);
    r.Field("twoHandedAmmoText", &G::twoHandedAmmoText);
    r.Field("rpgAmmoText", &G::rpgAmmoText);
    r.Field("inventory_OneHanded_BlockerImage", &G::inventory_OneHanded_BlockerImage);
    r.Field("inventory_Pistol_BlockerImage", &G::inventory_Pistol_BlockerImage);
    r.Method("EnableGamePlayInventory", &G::EnableGamePlayInventory);
    r.Method("DisableGamePlayInventory", &G::DisableGamePlayInventory);
    r.Method("WeaponButtonClicked", &G::WeaponButtonClicked);
    r.Method("WeaponSelectionInFlyingMode", &G::WeaponSelectionInFlyingMode);
    r.Method("WeaponSelectionInNonFlyingMode", &G::WeaponSelectionInNonFlyingMode);
    r.Method("EnableAmmoText", &G::EnableAmmoText);
}

namespace {
// Without a scene container the player counts as not flying.
bool Flying() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    return scene && scene->CurrentPlayer().State() == CurrentPlayerStateEnum::Flying;
}
WeaponSelector* Rack() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->weaponSelector.get() : nullptr;
}
PlayerCombat* Combat() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->playerCombat.get() : nullptr;
}
// A missing row leaves the icon already on the button.
void SetIcon(const engine::Ref<engine::Image>& image, const WeaponPrice* row) {
    if (engine::Image* i = image.get())
        if (row) i->sprite = row->weaponIcon;
}
void Shown(const engine::Ref<engine::Image>& image, bool on) {
    if (engine::Image* i = image.get()) i->gameObject()->SetActive(on);
}
}  // namespace

// The range check turns -1, the id saved for an empty hand, into null, so callers must test the
// result. The pointer leads into the list's own storage and must not be kept across a change to
// that list.
const WeaponPrice* GamePlayInventoryController::Row(int id) const {
    const WeaponPricesContainer_SO* list = pricesForWeapons.get();
    if (!list || id < 0 || id >= static_cast<int>(list->priceListForWeapons.size())) return nullptr;
    return &list->priceListForWeapons[id];
}

void GamePlayInventoryController::EnableGamePlayInventory() {
    // Activating an inactive object runs OnEnable, which refreshes the wheel before map
    // interaction is switched off.
    gameObject()->SetActive(true);
    GameSignals::MapInteractionRequested().Invoke(false);
}

void GamePlayInventoryController::DisableGamePlayInventory() {
    GameSignals::MapInteractionRequested().Invoke(true);
    gameObject()->SetActive(false);
}

void GamePlayInventoryController::OnEnable() {
    CheckInventoryImagesToShow();
    UpdateAmmosTextOnInventoryUI();
}

void GamePlayInventoryController::OnDisable() {
    // Covers the wheel being switched off from elsewhere, so map interaction is still given back.
    // A close through DisableGamePlayInventory can therefore raise the signal twice, and listeners
    // must accept the repeat. A standard exception thrown on the way is logged here and does not
    // reach the engine.
    try {
        DisableGamePlayInventory();
    } catch (const std::exception& e) {
        engine::Log::Error(this, e.what());
    }
}

void GamePlayInventoryController::CheckInventoryImagesToShow() {
    SetIcon(inventory_OneHanded, Row(PlayerPrefsHandler::GetCurrentSelectedGun(GunTypeInSelection::OneHanded)));
    SetIcon(inventory_Pistol, Row(PlayerPrefsHandler::GetCurrentSelectedGun(GunTypeInSelection::Pistol)));
    SetIcon(inventory_TwoHanded, Row(PlayerPrefsHandler::GetCurrentSelectedGun(GunTypeInSelection::TwoHanded)));
    SetIcon(inventory_RPG, Row(PlayerPrefsHandler::GetCurrentSelectedGun(GunTypeInSelection::RPG)));
    // Hand weapons cannot be chosen in flight.
    const bool flying = Flying();
    Shown(inventory_OneHanded_BlockerImage, flying);
    Shown(inventory_Pistol_BlockerImage, flying);
}

void GamePlayInventoryController::UpdateAmmosTextOnInventoryUI() {
    WeaponSelector* rack = Rack();
    // Without a rack both texts keep their old contents, whereas a missing bullet counter makes
    // the counts read 0.
    if (!rack) return;
    BulletCountController* counts = BulletCountController::Instance();
    if (PlayerGunsBaseInformation* gun = rack->GetWeaponByTypeForUIPurpose(GunTypeInSelection::TwoHanded)) {
        const int n = counts ? counts->GetBulletsByType(gun->bulletType) : 0;
        if (engine::Text* t = twoHandedAmmoText.get()) t->SetText(WeaponSelector::AmmoText(n, gun->clipSize));
    }
    // The rocket count does not depend on a gun being found in the rack; 5 rockets read "1/5".
    const int rockets = counts ? counts->GetBulletsByType(BulletType::_RPG) : 0;
    if (engine::Text* t = rpgAmmoText.get()) t->SetText("1/" + std::to_string(rockets));
}

void GamePlayInventoryController::WeaponButtonClicked(int weaponType) {
    WeaponReport::Note("weapon wheel chose", {{"slot", weaponType}, {"flying", Flying()}});
    // Flight is tested before the slot, so a hand-weapon button pressed in the air asks for no
    // advertisement and simply empties the hand.
    if (Flying()) {
        WeaponSelectionInFlyingMode(weaponType);
        DisableGamePlayInventory();
        return;
    }
    if (weaponType > 1) {
        WeaponSelectionInNonFlyingMode(weaponType);
        DisableGamePlayInventory();
        return;
    }
    ShowAdsController* ads = ShowAdsController::Instance();
    // Without a connection nothing is equipped and the wheel stays open behind the connection
    // panel.
    if (!ads || !ads->IsInternetAvailable()) {
        if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
            if (engine::GameObject* panel = ui->turnOnInternetConnectionPanel.get()) panel->SetActive(true);
        return;
    }
    _weaponTypeBeforeRewardedAd = weaponType;
    // Set before the request, so the id is already in place when the advertisement code runs.
    Data_Container::currentRewardedAdId = kHandWeaponAdId;
    ads->ShowInterstitialAd(!ads->isAdmobLimited, false);
    // The hand weapon is given at the request; the wallet pays nothing for this id.
    WeaponSelectionInNonFlyingMode(_weaponTypeBeforeRewardedAd);
    DisableGamePlayInventory();
}

void GamePlayInventoryController::SelectSavedGun(GunTypeInSelection slot) {
    const int id = PlayerPrefsHandler::GetCurrentSelectedGun(slot);
    // Saved ids index the price list, while the rack counts from its own start: with a start of
    // 10, id 12 selects rack entry 2.
    if (WeaponSelector* rack = Rack()) rack->SelectWeapon_Func(id - rack->weaponStartingIndexAsZero);
    // Saved even when there is no rack. This setter takes no slot, and the empty-hand branches
    // call it with -1.
    PlayerPrefsHandler::SetCurrentSelectedGun(id);
}

void GamePlayInventoryController::WeaponSelectionInNonFlyingMode(int weaponType) {
    PlayerCombat* combat = Combat();
    if (weaponType == 0 || weaponType == 1) {
        const GunTypeInSelection slot = static_cast<GunTypeInSelection>(weaponType);
        const int id = PlayerPrefsHandler::GetCurrentSelectedGun(slot);
        // Shooting mode is left before the hand changes, and the old weapon is removed before the
        // new one is equipped. An id without a row leaves the hand empty but is still saved.
        GameSignals::ShootingModeRequested().Invoke(false);
        if (combat) {
            combat->UnEquipWeapon();
            if (const WeaponPrice* row = Row(id)) combat->equipWeapon(row->weapon);
        }
        PlayerPrefsHandler::SetCurrentSelectedGun(id);
    } else if (weaponType == 2 || weaponType == 3) {
        // The hand is emptied before shooting mode begins, and the gun is chosen last, once the
        // mode has been requested.
        if (combat) combat->UnEquipWeapon();
        GameSignals::ShootingModeRequested().Invoke(true);
        SelectSavedGun(static_cast<GunTypeInSelection>(weaponType));
    } else {
        GameSignals::ShootingModeRequested().Invoke(false);
        if (combat) combat->UnEquipWeapon();
        PlayerPrefsHandler::SetCurrentSelectedGun(-1);
    }
}

// Works like the ground version, but shows or hides the flying weapons and their ammunition text
// in place of requesting shooting mode. Slots 0 and 1 have no branch of their own here and fall to
// the one that empties the hand.
void GamePlayInventoryController::WeaponSelectionInFlyingMode(int weaponType) {
    PlayerCombat* combat = Combat();
    if (weaponType == 3 || weaponType == 2) {
        GameSignals::FlyingWeaponsShowRequested().Invoke(true);
        EnableAmmoText(true);
        if (combat) combat->UnEquipWeapon();
        SelectSavedGun(static_cast<GunTypeInSelection>(weaponType));
    } else {
        if (combat) combat->UnEquipWeapon();
        GameSignals::FlyingWeaponsShowRequested().Invoke(false);
        EnableAmmoText(false);
        PlayerPrefsHandler::SetCurrentSelectedGun(-1);
    }
}

void GamePlayInventoryController::EnableAmmoText(bool flag) {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    // Entry 1 is the one switched, so a list with fewer than two entries is left alone.
    if (!ui || ui->ammoText.size() < 2) return;
    if (engine::Text* t = ui->ammoText[1].get()) t->gameObject()->SetActive(flag);
}
