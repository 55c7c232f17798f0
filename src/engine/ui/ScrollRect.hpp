#pragma once
// A viewport over larger content, dragged or scrolled in code. Normalised position 0..1 per axis:
// (0, 0) shows the lower-left end of the content, (1, 1) the upper-right end.
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Math.hpp"
#include "engine/ui/UiTypes.hpp"

namespace engine {

class RectTransform;

class ScrollRect final : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    SKY_COMPONENT(ScrollRect, Component)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // its own rect when unset
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;  // Elastic settles at once, like Clamped
    float scrollSensitivity = 1.f;
    Event<Vector2> onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    // Moves the content the least so that `child` (inside the content) is in view.
    void ScrollTo(const RectTransform* child);
    void StopMovement() {}

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

    bool dragging() const { return dragging_; }

private:
    RectTransform* View() const;
    // Bounds of `rt` in the viewport's own space.
    bool BoundsInView(const RectTransform* rt, Rect& out) const;
    // Moves the content by `delta` of viewport space, then keeps it in range when clamped.
    void MoveContent(Vector2 delta, bool notify);
    void ClampContent();
    bool dragging_ = false;
};

}  // namespace engine
