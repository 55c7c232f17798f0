#pragma once
// Layout of a UI object: anchors in the parent's rectangle, pivot, anchored position and size.
// It sits beside the object's Transform, whose local rotation (about z) and local scale it uses;
// the Transform's position is not used by UI layout. Screen points: origin lower left, y up.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/ui/UiTypes.hpp"

namespace engine {

class Canvas;

class RectTransform final : public Component {
    SKY_COMPONENT(RectTransform, Component)
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform();

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The rectangle in its own space, relative to the pivot, before rotation and scale.
    Rect rect() const;
    // Maps a point of its own space to the screen.
    glm::mat3 LocalToScreen() const;
    // Corners on the screen: lower left, upper left, upper right, lower right (z = 0).
    void GetWorldCorners(Vector3 corners[4]) const;
    // Bounds of the corners on the screen.
    Rect screenRect() const;
    // The pivot on the screen; setting it moves the anchored position.
    Vector2 position() const;
    void SetPosition(const Vector2& screenPoint);
    Vector2 ScreenToLocal(const Vector2& screenPoint) const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // Size along an axis with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The RectTransform of the parent object, if any.
    RectTransform* parentRect() const;

private:
    // The screen mapping and rectangle of this rect.
    void Frame(glm::mat3& toScreen, Rect& local) const;
};

namespace RectTransformUtility {
// The screen point in the rect's own space (relative to its pivot). False when the rect's
// mapping cannot be inverted (zero scale).
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint, Vector2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint);
}  // namespace RectTransformUtility

}  // namespace engine
