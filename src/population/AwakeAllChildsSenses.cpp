/*
 * Passes the player's object to each listed brain that is still there, or null when no player is
 * registered; empty slots are skipped, so one missing character does not hold back the rest.
 */
#include "population/AwakeAllChildsSenses.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "population/AIAdvanceController.hpp"

SKY_DEFINE_COMPONENT(AwakeAllChildsSenses) {
    r.Field("aiAdvanceControllers", &AwakeAllChildsSenses::aiAdvanceControllers);
    r.Method("AwakeAllControllersSenses", &AwakeAllChildsSenses::AwakeAllControllersSenses);
}

void AwakeAllChildsSenses::AwakeAllControllersSenses() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    for (auto& brain : aiAdvanceControllers)
        if (brain) brain->AwakeSenses(true, player ? player->gameObject() : nullptr);
}
