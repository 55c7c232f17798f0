#pragma once
// An on-screen control that sets a named axis to `pressedValue` while pressed and back to 0
// on release (pedals, left/right arrows).
#include "engine/Component.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>

namespace engine {

class TouchAxis final : public Component, public IPointerDownHandler, public IPointerUpHandler {
    SKY_COMPONENT(TouchAxis, Component)
public:
    std::string axisName = "Horizontal";
    float pressedValue = 1.f;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;
    bool pressed() const { return pointers_ > 0; }

private:
    void Release();
    int pointers_ = 0;
    std::string heldName_;
};

}  // namespace engine
