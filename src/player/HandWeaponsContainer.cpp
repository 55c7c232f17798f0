/*
 * Switches the listed weapon objects so that at most one is active.
 */
#include "player/HandWeaponsContainer.hpp"

SKY_DEFINE_COMPONENT(HandWeaponsContainer) {
    r.Field("currentHandWeapon", &HandWeaponsContainer::currentHandWeapon);
    r.Field("handWeaponsList", &HandWeaponsContainer::handWeaponsList);
    r.Method("EnableWeapon", &HandWeaponsContainer::EnableWeapon);
}

void HandWeaponsContainer::EnableWeapon(int weaponNo) {
    // Stored even when it lies outside the list, so OnEnable repeats the same choice; empty list
    // entries are skipped.
    currentHandWeapon = weaponNo;
    for (size_t i = 0; i < handWeaponsList.size(); ++i)
        if (engine::GameObject* go = handWeaponsList[i].get())
            go->SetActive(weaponNo >= 0 && static_cast<size_t>(weaponNo) == i);
}
