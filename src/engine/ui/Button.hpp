#pragma once
// A push button: press and release on it raises onClick while it is interactable.
#include "engine/Event.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Button final : public Selectable, public IPointerClickHandler {
    SKY_COMPONENT(Button, Selectable)
public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
    // Raises onClick as a click would; nothing when not interactable.
    void Press();
};

}  // namespace engine
