#include "player/PlayerFlyingController.hpp"

#include "core/PlayerCharacterScriptsContainer.hpp"
#include "weapons/WeaponSelector.hpp"

SKY_DEFINE_COMPONENT(PlayerFlyingController) {
    r.Method("ShowWeapons", &PlayerFlyingController::ShowWeapons);
    r.Method("HideWeapons", &PlayerFlyingController::HideWeapons);
}

namespace {
void SetHidden(bool hidden) {
    if (PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance())
        if (WeaponSelector* rack = p->weaponSelector.get()) rack->hideweapons = hidden;
}
}  // namespace

void PlayerFlyingController::ShowWeapons() { SetHidden(false); }
void PlayerFlyingController::HideWeapons() { SetHidden(true); }
