/*
 * Pointer clicks and scripted presses share one path through Press, so neither raises onClick
 * while the button is not interactable.
 */
#include "engine/ui/Button.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Button) {
    r.Field("onClick", &Button::onClick);
    r.Method("Press", &Button::Press);
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
