/*
 * Forwards the panel's two button events to the selection controller. The controller is looked up
 * on each press, so nothing is cached; when there is none, Destroy takes this component and leaves
 * its game object in place.
 */
#include "player/PlayerSelectionUIHandler.hpp"

#include "engine/Runtime.hpp"
#include "player/PlayerSelectionController.hpp"

SKY_DEFINE_COMPONENT(PlayerSelectionUIHandler) {
    r.Method("ChangeCharacter", &PlayerSelectionUIHandler::ChangeCharacter);
    r.Method("DontChangeCharacter", &PlayerSelectionUIHandler::DontChangeCharacter);
}

void PlayerSelectionUIHandler::ChangeCharacter() {
    if (PlayerSelectionController* hub = PlayerSelectionController::Instance())
        hub->ChangeCharacter();
    else
        engine::Destroy(this);
}

void PlayerSelectionUIHandler::DontChangeCharacter() {
    if (PlayerSelectionController* hub = PlayerSelectionController::Instance())
        hub->DontChangeCharacter();
    else
        engine::Destroy(this);
}
