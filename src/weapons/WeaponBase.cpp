/*
 * Registers an empty component: the reflection body lists no fields.
 */
#include "weapons/WeaponBase.hpp"

SKY_DEFINE_COMPONENT(WeaponBase) {}
