#pragma once
// The in-play weapon wheel: one button per weapon slot showing the icon of the weapon saved
// for it. A gun slot (TwoHanded, RPG) enters shooting mode with that gun; a hand-weapon slot
// (OneHanded, Pistol) asks for an advertisement and puts the weapon in the player's hand.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"
#include "weapons/WeaponPricesContainer_SO.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class GamePlayInventoryController : public engine::Component {
    SKY_COMPONENT(GamePlayInventoryController, engine::Component)
public:
    engine::AssetRef<WeaponPricesContainer_SO> pricesForWeapons;
    engine::Ref<engine::Image> inventory_OneHanded, inventory_Pistol, inventory_TwoHanded, inventory_RPG;
    engine::Ref<engine::Text> twoHandedAmmoText;
    engine::Ref<engine::Text> rpgAmmoText;
    engine::Ref<engine::Image> inventory_OneHanded_BlockerImage, inventory_Pistol_BlockerImage;
    int _weaponTypeBeforeRewardedAd = 0;

    static constexpr int kHandWeaponAdId = 101;

    void EnableGamePlayInventory();
    void DisableGamePlayInventory();
    void CheckInventoryImagesToShow();
    void UpdateAmmosTextOnInventoryUI();
    void WeaponButtonClicked(int weaponType);
    void WeaponSelectionInFlyingMode(int weaponType);
    void WeaponSelectionInNonFlyingMode(int weaponType);
    void EnableAmmoText(bool flag);

    void OnEnable() override;
    void OnDisable() override;

private:
    const WeaponPrice* Row(int id) const;
    // The gun of the saved id into the rack and the hand.
    static void SelectSavedGun(GunTypeInSelection slot);
};
