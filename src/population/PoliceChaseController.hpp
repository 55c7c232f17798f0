#pragma once
// The police chase and the wanted level.
// Declared so that registries and scene data can name it; its behaviour comes
// with its subsystem.
#include "core/Singleton.hpp"

class PoliceChaseController : public Singleton<PoliceChaseController> {
    SKY_COMPONENT(PoliceChaseController, Singleton<PoliceChaseController>)
public:
    // Removes every wanted star and sends the chase home.
    void PlayerAvadedFromPolice();
};
