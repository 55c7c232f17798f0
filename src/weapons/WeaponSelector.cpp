#include "weapons/WeaponSelector.hpp"

SKY_DEFINE_COMPONENT(WeaponSelector) { r.Field("hideweapons", &WeaponSelector::hideweapons); }
