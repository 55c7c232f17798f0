/*
 * Switches its own object off on being enabled unless the current player state is close combat or
 * shooting; with no scene container it assumes combat and stays on.
 */
#include "vehicles/DriveVehicleButtonRestrictions.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(DriveVehicleButtonRestrictions) {}

void DriveVehicleButtonRestrictions::OnEnable() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    const CurrentPlayerStateEnum state = scene ? scene->CurrentPlayer().State() : CurrentPlayerStateEnum::TPCombatMode;
    if (state != CurrentPlayerStateEnum::TPCombatMode && state != CurrentPlayerStateEnum::TPShootingMode)
        gameObject()->SetActive(false);
}
