#pragma once
// A value between minValue and maxValue, set by dragging along the slider's rectangle or in
// code, with or without notifying. The fill and handle rects follow the value.
#include "engine/Event.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class RectTransform;

class Slider final : public Selectable, public IDragHandler {
    SKY_COMPONENT(Slider, Selectable)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    // Read freely; write through SetValue or SetValueWithoutNotify so it stays in range.
    float value = 0.f;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

    // Clamped (and rounded with wholeNumbers); notifies only when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);
    // The value the slider would take for v.
    float ClampValue(float v) const;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const Vector2& screenPoint);
};

}  // namespace engine
