/*
 * Runs the store's gun carousel, where currentGunIndex is the shared state: it picks the gun in
 * the list, the row in the price list and the id used for unlocking and equipping, so guns and
 * price rows must be in the same order. SelectGun is the way the index changes after OnEnable, and
 * it refreshes the buttons at once. Texts and stat bars are instead pulled from the current row
 * each frame by Update. BuyGun and EquipGun write the player's data first and then call
 * RefreshButtons, which reads that data back.
 */
#include "weapons/GunsStoreSelectionController.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "weapons/GunInSelection.hpp"
#include "weapons/WeaponReport.hpp"
#include "weapons/WeaponSelector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

SKY_DEFINE_COMPONENT(GunsStoreSelectionController) {
    using G = GunsStoreSelectionController;
    r.Field("isGunStoreOpened", &G::isGunStoreOpened);
    r.Field("targetedGunPosition", &G::targetedGunPosition);
    r.Field("gunMovementSpeed", &G::gunMovementSpeed);
    r.Field("guns", &G::guns);
    r.Field("currentGunIndex", &G::currentGunIndex);
    r.Field("onEnableEvents", &G::onEnableEvents);
    r.Field("notEnoughCashPanel", &G::notEnoughCashPanel);
    r.Field("buyGunButton", &G::buyGunButton);
    r.Field("selectGunButton", &G::selectGunButton);
    r.Field("gunIsSelectedLabel", &G::gunIsSelectedLabel);
    r.Field("weaponLabelText", &G::weaponLabelText);
    r.Field("weaponLabelDescription", &G::weaponLabelDescription);
    r.Field("weaponPriceText", &G::weaponPriceText);
    r.Field("weaponPowerImage", &G::weaponPowerImage);
    r.Field("weaponRangeImage", &G::weaponRangeImage);
    r.Field("weaponFireRateImage", &G::weaponFireRateImage);
    r.Field("weaponClipSizeImage", &G::weaponClipSizeImage);
    r.Field("inventory_OneHanded", &G::inventory_OneHanded);
    r.Field("inventory_Pistol", &G::inventory_Pistol);
    r.Field("inventory_TwoHanded", &G::inventory_TwoHanded);
    r.Field("inventory_RPG", &G::inventory_RPG);
    r.Field("pricesForWeapons", &G::pricesForWeapons);
    r.Method("SelectGun", &G::SelectGun);
    r.Method("SelectNextGun", &G::SelectNextGun);
    r.Method("SelectPreviousGun", &G::SelectPreviousGun);
    r.Method("BuyGun", &G::BuyGun);
    r.Method("EquipGun", &G::EquipGun);
    r.Method("SetIsGunStoreOpened", &G::SetIsGunStoreOpened);
}

namespace {
// Switches the image's whole game object, so a hidden button takes its children with it.
void ShowImage(const engine::Ref<engine::Image>& image, bool on) {
    if (engine::Image* i = image.get()) i->gameObject()->SetActive(on);
}
// Moves a bar's fill toward `target` by at most `step`, stopping on it.
void Glide(const engine::Ref<engine::Image>& bar, float target, float step) {
    engine::Image* image = bar.get();
    if (!image) return;
    const float now = image->fillAmount;
    // With step 0.016 a bar at 0.5 heading for 0.8 goes to 0.516; at 0.79 the remaining 0.01 is
    // within the step, so it lands exactly on 0.8 instead of swinging around it.
    const float next = std::fabs(target - now) <= step ? target : now + (target > now ? step : -step);
    image->SetFillAmount(next);
}
}  // namespace

std::string GunsStoreSelectionController::PriceText(float price) {
    char buf[64];
    // Drops trailing zeros and keeps up to six significant digits: 1500 gives "1500" and 99.5
    // gives "99.5".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(price));
    return std::string("<color=#005500>$ </color>") + buf;
}

// Returns the price row of the current gun, or null when no list is set or the index lies outside
// it, as with the initial -1. Callers must check for null. The pointer leads into the list's own
// storage, so it should not be kept across changes to the list.
const WeaponPrice* GunsStoreSelectionController::Shown() const {
    const WeaponPricesContainer_SO* list = pricesForWeapons.get();
    if (!list || currentGunIndex < 0 || currentGunIndex >= static_cast<int>(list->priceListForWeapons.size()))
        return nullptr;
    return &list->priceListForWeapons[currentGunIndex];
}

// The screen opens on the gun equipped in the one-handed slot; the listeners run last, when the
// selection and buttons are already set.
void GunsStoreSelectionController::OnEnable() {
    currentGunIndex = PlayerPrefsHandler::GetCurrentSelectedGun(GunTypeInSelection::OneHanded);
    SelectGun(currentGunIndex);
    onEnableEvents.Invoke();
}

void GunsStoreSelectionController::SelectGun(int gunNoToSelect) {
    const int n = static_cast<int>(guns.size());
    // Wraps at both ends: with 5 guns, 5 becomes 0 and -1 becomes 4. It is a jump and not a
    // modulo, so 7 also becomes 0. With no guns the index ends as 0 or -1.
    if (gunNoToSelect >= n) gunNoToSelect = 0;
    if (gunNoToSelect < 0) gunNoToSelect = n - 1;
    for (int i = 0; i < n; ++i)
        if (GunInSelection* g = guns[i].get()) g->isSelected = i == gunNoToSelect;
    // Must be set before RefreshButtons and Shown, which both work from this index.
    currentGunIndex = gunNoToSelect;
    RefreshButtons();
    engine::Json detail = {{"gunId", currentGunIndex}};
    if (const WeaponPrice* row = Shown()) {
        detail["gun"] = row->gunName;
        detail["price"] = row->price;
        detail["unlocked"] = PlayerPrefsHandler::IsGunUnlocked(currentGunIndex);
    }
    WeaponReport::Note("store gun shown", detail);
}

void GunsStoreSelectionController::SelectNextGun() { SelectGun(currentGunIndex + 1); }
void GunsStoreSelectionController::SelectPreviousGun() { SelectGun(currentGunIndex - 1); }

void GunsStoreSelectionController::RefreshButtons() {
    // All three are hidden first, so at most one shows afterwards: the label for an equipped gun,
    // select for an unlocked one, buy for a locked one. Without a price row all stay hidden.
    ShowImage(buyGunButton, false);
    ShowImage(selectGunButton, false);
    ShowImage(gunIsSelectedLabel, false);
    if (const WeaponPrice* row = Shown()) {
        if (PlayerPrefsHandler::IsGunUnlocked(currentGunIndex)) {
            const bool equipped = PlayerPrefsHandler::GetCurrentSelectedGun(row->gunTypeInSelection) == currentGunIndex;
            ShowImage(equipped ? gunIsSelectedLabel : selectGunButton, true);
        } else {
            ShowImage(buyGunButton, true);
        }
    }
    const WeaponPricesContainer_SO* list = pricesForWeapons.get();
    auto icon = [&](const engine::Ref<engine::Image>& image, GunTypeInSelection slot) {
        // The id stored for a slot indexes the same price list; one outside it leaves the slot's
        // present sprite untouched.
        const int id = PlayerPrefsHandler::GetCurrentSelectedGun(slot);
        if (engine::Image* i = image.get())
            if (list && id >= 0 && id < static_cast<int>(list->priceListForWeapons.size()))
                i->sprite = list->priceListForWeapons[id].weaponIcon;
    };
    icon(inventory_OneHanded, GunTypeInSelection::OneHanded);
    icon(inventory_Pistol, GunTypeInSelection::Pistol);
    icon(inventory_TwoHanded, GunTypeInSelection::TwoHanded);
    icon(inventory_RPG, GunTypeInSelection::RPG);
}

void GunsStoreSelectionController::Update() { UpdateWeaponDescriptionProperties(); }

void GunsStoreSelectionController::UpdateWeaponDescriptionProperties() {
    const WeaponPrice* row = Shown();
    if (!row) return;
    if (engine::Text* t = weaponLabelText.get()) t->SetText(row->gunName);
    if (engine::Text* t = weaponLabelDescription.get()) t->SetText(row->gunDescription);
    if (engine::Text* t = weaponPriceText.get()) t->SetText(PriceText(row->price));
    // The step equals the frame time, so a bar moves 1.0 per second and a change of 0.5 takes
    // about half a second.
    const float step = engine::Time::deltaTime();
    Glide(weaponPowerImage, row->weaponPower, step);
    Glide(weaponRangeImage, row->weaponRange, step);
    Glide(weaponFireRateImage, row->weaponFireRate, step);
    Glide(weaponClipSizeImage, row->weaponClipSize, step);
}

void GunsStoreSelectionController::BuyGun() {
    const WeaponPrice* row = Shown();
    if (!row) return;
    Data_Container* wallet = Data_Container::Instance();
    if (!wallet) {
        engine::Log::Warning(this, "gun store: no coin wallet in the scene; nothing is bought");
        return;
    }
    const int coins = wallet->Coins();
    engine::Json detail = {{"gunId", currentGunIndex}, {"gun", row->gunName}, {"price", row->price}};
    // Compared as real numbers, charged truncated: 99.5 needs 100 coins and leaves 1.
    if (row->price <= static_cast<float>(coins)) {
        PlayerPrefsHandler::UnlockGunWithID(currentGunIndex);
        wallet->SetCoins(coins - static_cast<int>(row->price));
        // Read back after the charge, so the report carries the new balance.
        detail["coins"] = wallet->Coins();
        WeaponReport::Note("gun bought", detail);
    } else {
        if (engine::GameObject* panel = notEnoughCashPanel.get()) panel->SetActive(true);
        detail["coins"] = coins;
        WeaponReport::Note("gun not bought", detail);
    }
    // Runs after a refusal too; after a purchase the new unlock state replaces the buy button with
    // select or the equipped label.
    RefreshButtons();
    if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
        if (WeaponSelector* rack = p->weaponSelector.get()) rack->RecheckHaveWeaponsList();
}

void GunsStoreSelectionController::EquipGun() {
    const WeaponPrice* row = Shown();
    if (!row) return;
    // The row decides the slot, so the gun replaces whatever was stored for its own type. Storing
    // comes before RefreshButtons, which reads the slot again to swap the select button for the
    // label.
    PlayerPrefsHandler::SetCurrentSelectedGun(row->gunTypeInSelection, currentGunIndex);
    WeaponReport::Note("gun equipped", {{"gunId", currentGunIndex}, {"gun", row->gunName},
                                        {"slot", static_cast<int>(row->gunTypeInSelection)}});
    RefreshButtons();
}

void GunsStoreSelectionController::SetIsGunStoreOpened(bool value) { isGunStoreOpened = value; }
