#pragma once
// The on-screen stick: a finger pressed on its rectangle pulls the handle; the offset from the
// centre, over the radius (half the rect's smaller side), gives a 2-D value in the unit circle,
// written to two named axes. Values inside the dead zone read 0; release returns to 0.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>

namespace engine {

class RectTransform;

class Joystick final : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
    SKY_COMPONENT(Joystick, Component)
public:
    enum class AxisOptions { Both, Horizontal, Vertical };

    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    AxisOptions axisOptions = AxisOptions::Both;
    float deadZone = 0.f;      // 0..1 of the radius
    float handleRange = 1.f;   // how far the handle travels, in radii
    Ref<RectTransform> handle;

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;

    Vector2 Direction() const { return input_; }
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    bool pressed() const { return pointerId_ != kNone; }

private:
    static constexpr int kNone = -1000;
    void Move(const Vector2& screenPoint);
    void Write(const Vector2& v);
    Vector2 input_{0, 0};
    int pointerId_ = kNone;  // the finger that holds it
};

}  // namespace engine
