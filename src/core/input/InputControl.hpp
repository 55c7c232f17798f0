#pragma once
// An input binding of the close-combat framework: an action name, its device and its key.
#include "engine/Reflect.hpp"

#include <string>

enum class INPUTTYPE { KEYBOARD = 0, JOYPAD = 5, TOUCHSCREEN = 10 };

struct InputControl {
    SKY_RECORD(InputControl)
public:
    std::string Action;
    INPUTTYPE inputType = INPUTTYPE::KEYBOARD;
    int key = 0;  // keyboard key code (engine::KeyCode number)
};
