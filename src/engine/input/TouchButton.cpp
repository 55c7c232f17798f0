/*
 * Counts fingers so the named button goes down with the first and up with the last, or when the
 * component is disabled.
 */
#include "engine/input/TouchButton.hpp"

#include "engine/Input.hpp"
#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(TouchButton) { r.Field("buttonName", &TouchButton::buttonName); }

void TouchButton::OnPointerDown(const PointerEventData&) {
    if (buttonName.empty()) return;
    if (pointers_++ == 0) {
        heldName_ = buttonName;
        Input::SetButton(heldName_, true);
    }
}

void TouchButton::OnPointerUp(const PointerEventData&) {
    // A release with no counted press, such as one after OnDisable, must not take the count below
    // zero.
    if (pointers_ == 0) return;
    if (--pointers_ == 0) Input::SetButton(heldName_, false);
}

void TouchButton::OnDisable() {
    // A hidden control lets go of its button.
    if (pointers_ > 0) Input::SetButton(heldName_, false);
    pointers_ = 0;
}

}  // namespace engine
