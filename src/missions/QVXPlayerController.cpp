/*
 * Offers its own object to the system at start, if there is one.
 */
#include "missions/QVXPlayerController.hpp"

#include "missions/QuorvexSystem.hpp"

SKY_DEFINE_COMPONENT(QVXPlayerController) {}

void QVXPlayerController::Start() {
    if (QuorvexSystem* system = QuorvexSystem::Instance()) system->ChangePlayerController(gameObject());
}
