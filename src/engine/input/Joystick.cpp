/*
 * Turns one finger's press, drags and release into axis values. The first finger down claims the
 * stick through pointerId_; down and drag events feed Move, which converts the screen point to a
 * value in the unit circle, and Write stores it, moves the handle and sets the axes. Release and
 * disabling pass zero straight to Write, so a held stick ends centred.
 */
#include "engine/input/Joystick.hpp"

#include "engine/Input.hpp"
#include "engine/Reflect.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(Joystick) {
    RegisterEnum<Joystick::AxisOptions>({{"Both", Joystick::AxisOptions::Both},
                                         {"Horizontal", Joystick::AxisOptions::Horizontal},
                                         {"Vertical", Joystick::AxisOptions::Vertical}});
    r.Field("horizontalAxisName", &Joystick::horizontalAxisName);
    r.Field("verticalAxisName", &Joystick::verticalAxisName);
    r.Field("axisOptions", &Joystick::axisOptions);
    r.Field("deadZone", &Joystick::deadZone);
    r.Field("handleRange", &Joystick::handleRange);
    r.Field("handle", &Joystick::handle);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    if (pointerId_ != kNone && pointerId_ != e.pointerId) return;  // a second finger does not steal it
    pointerId_ = e.pointerId;
    Move(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (e.pointerId == pointerId_) Move(e.position);
}

void Joystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != pointerId_) return;
    pointerId_ = kNone;
    Write({0, 0});
}

void Joystick::OnDisable() {
    // Only a held stick writes zeros, so disabling an idle one leaves axes set by other sources
    // alone.
    if (pointerId_ != kNone) Write({0, 0});
    pointerId_ = kNone;
}

void Joystick::Move(const Vector2& screenPoint) {
    RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    Vector2 local;
    if (!rt || !RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, local)) return;
    Rect r = rt->rect();
    float radius = 0.5f * std::min(r.width, r.height);
    if (radius <= 0) return;
    Vector2 v = (local - r.center()) / radius;
    // Zeroed before the length clamp, so a locked stick still reaches full range: (1, 1) in
    // Horizontal gives 1, where clamping first would give 0.71.
    if (axisOptions == AxisOptions::Horizontal) v.y = 0;
    if (axisOptions == AxisOptions::Vertical) v.x = 0;
    float m = glm::length(v);
    if (m > 1.f) v /= m;
    Write(v);
}

void Joystick::Write(const Vector2& raw) {
    Vector2 v = raw;
    float m = glm::length(v);
    float dz = Mathf::Clamp01(deadZone);
    // Values past the dead zone are not rescaled: with deadZone 0.2, a length of 0.19 reads 0 and
    // 0.2 reads 0.2.
    if (m < dz || m <= 0.f) v = {0, 0};
    input_ = v;
    if (RectTransform* h = handle.get()) {
        RectTransform* rt = gameObject()->GetComponent<RectTransform>();
        float radius = rt ? 0.5f * std::min(rt->rect().width, rt->rect().height) : 0.f;
        // The handle follows the finger, dead zone or not.
        h->anchoredPosition = raw * radius * handleRange;
    }
    if (!horizontalAxisName.empty()) Input::SetAxis(horizontalAxisName, v.x);
    if (!verticalAxisName.empty()) Input::SetAxis(verticalAxisName, v.y);
}

}  // namespace engine
