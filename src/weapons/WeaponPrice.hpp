#pragma once
// One row of the weapon price list; the row's index is the gun id.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"
#include "player/Weapon.hpp"

#include <string>

struct WeaponPrice {
    SKY_RECORD(WeaponPrice)
public:
    std::string gunName;
    GunTypeInSelection gunTypeInSelection = GunTypeInSelection::OneHanded;
    std::string weaponIcon;  // sprite name
    std::string gunDescription;
    // 0: the gun is free.
    float price = 0;
    float weaponPower = 0;
    float weaponRange = 0;
    float weaponFireRate = 0;
    float weaponClipSize = 0;
    // The close-combat weapon the inventory hands over for the OneHanded and Pistol rows.
    Weapon weapon;
};
