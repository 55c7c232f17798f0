#pragma once
// The gun store's selection screen: a carousel of the price list's guns with the shown gun's
// name, description, price and four stat bars; the shown gun is bought with coins or equipped
// in its slot.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"
#include "weapons/WeaponPricesContainer_SO.hpp"

#include <vector>

namespace engine {
class Image;
class Text;
}  // namespace engine

class GunInSelection;

class GunsStoreSelectionController : public engine::Component {
    SKY_COMPONENT(GunsStoreSelectionController, engine::Component)
public:
    bool isGunStoreOpened = false;
    engine::Ref<engine::Transform> targetedGunPosition;
    float gunMovementSpeed = 3;
    std::vector<engine::Ref<GunInSelection>> guns;
    int currentGunIndex = -1;
    engine::Event<> onEnableEvents;
    engine::Ref<engine::GameObject> notEnoughCashPanel;
    engine::Ref<engine::Image> buyGunButton, selectGunButton, gunIsSelectedLabel;
    engine::Ref<engine::Text> weaponLabelText, weaponLabelDescription, weaponPriceText;
    engine::Ref<engine::Image> weaponPowerImage, weaponRangeImage, weaponFireRateImage, weaponClipSizeImage;
    engine::Ref<engine::Image> inventory_OneHanded, inventory_Pistol, inventory_TwoHanded, inventory_RPG;
    engine::AssetRef<WeaponPricesContainer_SO> pricesForWeapons;

    void SelectGun(int gunNoToSelect);
    void SelectNextGun();
    void SelectPreviousGun();
    void BuyGun();
    void EquipGun();
    void SetIsGunStoreOpened(bool value);
    void UpdateWeaponDescriptionProperties();
    // "$ " in dark green, then the price in the shortest general form.
    static std::string PriceText(float price);

    void OnEnable() override;
    void Update() override;

private:
    const WeaponPrice* Shown() const;
    void RefreshButtons();
};
