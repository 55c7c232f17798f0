/*
 * Registers the price list's single vector of rows for reflection.
 */
#include "weapons/WeaponPricesContainer_SO.hpp"

SKY_DEFINE_RECORD(WeaponPricesContainer_SO) {
    r.Field("priceListForWeapons", &WeaponPricesContainer_SO::priceListForWeapons);
}
