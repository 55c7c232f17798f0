#include "population/PoliceChaseController.hpp"

SKY_DEFINE_COMPONENT(PoliceChaseController) {
    Singleton<PoliceChaseController>::ReflectSingleton(r);
    r.Method("PlayerAvadedFromPolice", &PoliceChaseController::PlayerAvadedFromPolice);
}

void PoliceChaseController::PlayerAvadedFromPolice() {
    // TODO(population): the wanted stars, the chasing police vehicles and the police men.
}
