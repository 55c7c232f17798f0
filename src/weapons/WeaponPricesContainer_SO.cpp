#include "weapons/WeaponPricesContainer_SO.hpp"

SKY_DEFINE_RECORD(WeaponPricesContainer_SO) {}
