#pragma once
// Shared records, enumerations and pointer handler interfaces of the UI toolkit.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/TypeInfo.hpp"

#include <string>

namespace engine {

class GameObject;

// An axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
    SKY_RECORD(Rect)
public:
    float x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// The colours of a selectable's states.
struct ColorBlock {
    SKY_RECORD(ColorBlock)
public:
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.f;
    float fadeDuration = 0.1f;  // kept for the front end; states switch at once here
};

// One entry of a dropdown.
struct OptionData {
    SKY_RECORD(OptionData)
public:
    std::string text;
    std::string image;
    OptionData() = default;
    OptionData(std::string t, std::string i = {}) : text(std::move(t)), image(std::move(i)) {}
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// What the event system hands to pointer handlers.
struct PointerEventData {
    int pointerId = -1;  // touch finger id; -1 the mouse; -2 a tap by name
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    GameObject* pointerPress = nullptr;    // receiver of the press
    GameObject* pointerCurrentRaycast = nullptr;  // what is under the pointer now
    bool dragging = false;
    int clickCount = 0;
};

// Pointer handlers: a component that derives from one receives that event; the event goes to
// every such component of the first object up the parent chain from the hit that has one.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

namespace UI {
// Registers the UI types and installs the event system (idempotent; components call it).
void EnsureInstalled();
}  // namespace UI

}  // namespace engine
