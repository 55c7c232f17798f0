/*
 * Registers the ten fields of a price row under their member names for reflection, from display
 * strings and numbers to the nested close-combat weapon.
 */
#include "weapons/WeaponPrice.hpp"

SKY_DEFINE_RECORD(WeaponPrice) {
    using W = WeaponPrice;
    r.Field("gunName", &W::gunName);
    r.Field("gunTypeInSelection", &W::gunTypeInSelection);
    r.Field("weaponIcon", &W::weaponIcon);
    r.Field("gunDescription", &W::gunDescription);
    r.Field("price", &W::price);
    r.Field("weaponPower", &W::weaponPower);
    r.Field("weaponRange", &W::weaponRange);
    r.Field("weaponFireRate", &W::weaponFireRate);
    r.Field("weaponClipSize", &W::weaponClipSize);
    r.Field("weapon", &W::weapon);
}
