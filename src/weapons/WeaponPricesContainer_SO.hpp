#pragma once
// The weapon price list (a data asset): one row per gun, the row index being the gun id used
// by the unlock flags, the saved guns of the slots and the gun rack.
#include "engine/Reflect.hpp"
#include "weapons/WeaponPrice.hpp"

#include <vector>

struct WeaponPricesContainer_SO {
    SKY_RECORD(WeaponPricesContainer_SO)
public:
    std::vector<WeaponPrice> priceListForWeapons;
};
