#include "missions/PubController.hpp"

#include "core/base/GameStateController.hpp"

SKY_DEFINE_COMPONENT(PubController) {
    r.Method("EnterIntoPub", &PubController::EnterIntoPub);
    r.Method("ExitOutofPub", &PubController::ExitOutofPub);
}

void PubController::EnterIntoPub() {
    if (GameStateController* state = GameStateController::Instance()) state->isCurrentlyInPub = true;
}

void PubController::ExitOutofPub() {
    if (GameStateController* state = GameStateController::Instance()) state->isCurrentlyInPub = false;
}
