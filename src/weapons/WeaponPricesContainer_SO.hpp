#pragma once
// The weapon price list (a data asset). Declared so that the scene registry can name it;
// its rows come with the gun store.
#include "engine/Reflect.hpp"

struct WeaponPricesContainer_SO {
    SKY_RECORD(WeaponPricesContainer_SO)
};
