#pragma once
// The close-combat hand weapons of a non-player character: one object per weapon.
#include "engine/Reflect.hpp"

#include <vector>

class HandWeaponsContainer : public engine::Component {
    SKY_COMPONENT(HandWeaponsContainer, engine::Component)
public:
    // -1: none.
    int currentHandWeapon = -1;
    std::vector<engine::Ref<engine::GameObject>> handWeaponsList;

    // Keeps only the weapon at `weaponNo` active; a number outside the list leaves none active.
    void EnableWeapon(int weaponNo);

    // Shows the chosen weapon again.
    void OnEnable() override { EnableWeapon(currentHandWeapon); }
};
