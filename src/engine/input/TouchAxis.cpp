/*
 * Counts the fingers on the control: a press sets the axis, and the last finger lifted, or
 * disabling, zeroes it.
 */
#include "engine/input/TouchAxis.hpp"

#include "engine/Input.hpp"
#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(TouchAxis) {
    r.Field("axisName", &TouchAxis::axisName);
    r.Field("pressedValue", &TouchAxis::pressedValue);
}

void TouchAxis::OnPointerDown(const PointerEventData&) {
    if (axisName.empty()) return;
    // Remembered for the release, so changing axisName during a press still zeroes the axis that
    // was set.
    if (pointers_++ == 0) heldName_ = axisName;
    Input::SetAxis(heldName_, pressedValue);
}

void TouchAxis::OnPointerUp(const PointerEventData&) {
    if (pointers_ == 0) return;
    if (--pointers_ == 0) Release();
}

void TouchAxis::OnDisable() {
    if (pointers_ > 0) Release();
    pointers_ = 0;
}

void TouchAxis::Release() { Input::SetAxis(heldName_, 0.f); }

}  // namespace engine
