/*
 * Registers the INPUTTYPE names and the fields of InputControl with reflection. The names are
 * added by a static object's constructor, without an explicit call.
 */
#include "core/input/InputControl.hpp"

namespace {
struct RegisterInputTypeNames {
    RegisterInputTypeNames() {
        engine::RegisterEnum<INPUTTYPE>(
            {{"KEYBOARD", INPUTTYPE::KEYBOARD}, {"JOYPAD", INPUTTYPE::JOYPAD}, {"TOUCHSCREEN", INPUTTYPE::TOUCHSCREEN}});
    }
} registerInputTypeNames;
}  // namespace

SKY_DEFINE_RECORD(InputControl) {
    r.Field("Action", &InputControl::Action);
    r.Field("inputType", &InputControl::inputType);
    r.Field("key", &InputControl::key);
}
