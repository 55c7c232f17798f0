#pragma once
// A menu screen of the close-combat framework: its name, its object, whether touch controls show.
#include "engine/Reflect.hpp"

#include <string>

struct UI_Screen {
    SKY_RECORD(UI_Screen)
public:
    std::string UI_Name;
    engine::Ref<engine::GameObject> UI_Gameobject;
    bool showTouchControls = false;
};
