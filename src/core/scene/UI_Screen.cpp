/*
 * Registers the record's three fields, each under its member's own name.
 */
#include "core/scene/UI_Screen.hpp"

#include "engine/GameObject.hpp"

SKY_DEFINE_RECORD(UI_Screen) {
    r.Field("UI_Name", &UI_Screen::UI_Name);
    r.Field("UI_Gameobject", &UI_Screen::UI_Gameobject);
    r.Field("showTouchControls", &UI_Screen::showTouchControls);
}
