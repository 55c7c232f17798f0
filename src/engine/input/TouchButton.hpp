#pragma once
// An on-screen button of the touch kit: the named input button is held while a finger presses
// this element (needs a Graphic that takes the pointer on the same object or a child).
#include "engine/Component.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>

namespace engine {

class TouchButton final : public Component, public IPointerDownHandler, public IPointerUpHandler {
    SKY_COMPONENT(TouchButton, Component)
public:
    std::string buttonName = "Fire";

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;
    bool pressed() const { return pointers_ > 0; }

private:
    int pointers_ = 0;  // fingers on it
    std::string heldName_;
};

}  // namespace engine
