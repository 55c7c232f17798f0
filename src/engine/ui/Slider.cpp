/*
 * Keeps a number within a range and mirrors it in the anchors of the fill and handle rects.
 * Pointer input becomes a 0..1 fraction along the slider's rectangle, then a value through
 * SetNormalizedValue, and ends in Set like the calls from code. Set stores the value and updates
 * the visuals before it notifies, so listeners see both up to date.
 */
#include "engine/ui/Slider.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(Slider) {
    RegisterEnum<Slider::Direction>({{"LeftToRight", Slider::Direction::LeftToRight},
                                     {"RightToLeft", Slider::Direction::RightToLeft},
                                     {"BottomToTop", Slider::Direction::BottomToTop},
                                     {"TopToBottom", Slider::Direction::TopToBottom}});
    r.Field("minValue", &Slider::minValue);
    r.Field("maxValue", &Slider::maxValue);
    r.Field("wholeNumbers", &Slider::wholeNumbers);
    r.Field("value", &Slider::value);
    r.Field("direction", &Slider::direction);
    r.Field("fillRect", &Slider::fillRect);
    r.Field("handleRect", &Slider::handleRect);
    r.Field("onValueChanged", &Slider::onValueChanged);
    r.Method("SetValue", &Slider::SetValue);
    r.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

void Slider::Awake() {
    Selectable::Awake();
    // Brings a value written straight to the field into range, without an event.
    value = ClampValue(value);
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    // NaN or infinity falls back to the current value.
    if (!std::isfinite(v)) v = value;
    // The limits may be given in reverse, such as minValue 10 and maxValue 0; Clamp still gets
    // them in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    float n = ClampValue(v);
    if (n == value) {
        // The same value can need new visuals: at 0.5 in 0..1, raising maxValue to 2 moves the
        // handle from 0.5 to 0.25 without an event.
        UpdateVisuals();
        return;
    }
    value = n;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    // An empty range has no fraction to compute, so it counts as 0.
    if (minValue == maxValue) return 0.f;
    return Mathf::InverseLerp(minValue, maxValue, value);
}

void Slider::SetNormalizedValue(float n) {
    if (std::isfinite(n)) SetValue(Mathf::Lerp(minValue, maxValue, n));
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    minValue = v;
    // Setting the value again fits it to the new limit: at 0.2 in 0..1, a minValue of 0.5 moves it
    // to 0.5 and notifies.
    SetValue(value);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    maxValue = v;
    SetValue(value);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers = on;
    SetValue(value);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    // Only the anchors along the sliding axis are written. At n = 0.25 the fill spans 0..0.25, or
    // 0.75..1 when reversed, and the handle's two anchors meet at the fill's moving end.
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin[axis] = reverse ? 1.f - n : 0.f;
        f->anchorMax[axis] = reverse ? 1.f : n;
    }
    if (RectTransform* h = handleRect.get()) {
        float p = reverse ? 1.f - n : n;
        h->anchorMin[axis] = p;
        h->anchorMax[axis] = p;
    }
}

void Slider::SetFromPointer(const Vector2& screenPoint) {
    RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    Vector2 local;
    if (!rt || !RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, local)) return;
    Rect r = rt->rect();
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // The rectangle starts at r.x or r.y relative to the pivot. With x = -50 and width 200,
    // local.x = 0 gives 50 / 200 = 0.25, which RightToLeft turns into 0.75. Points beyond the ends
    // count as the ends.
    float n = Mathf::Clamp01(((axis == 0 ? local.x : local.y) - (axis == 0 ? r.x : r.y)) / size);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1.f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // The base runs first to record the press and tint; the value then jumps to the pressed point.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    // Checked on each drag event, so a slider disabled in mid-drag stops following the pointer.
    if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace engine
