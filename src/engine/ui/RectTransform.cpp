/*
 * Turns anchors, pivot, offsets and the object's rotation and scale into a local rectangle and a
 * matrix from local space to screen pixels. Frame does this by recursing up the parents to a root
 * canvas or to an object whose parent has no RectTransform. Sizes, corners, positions and hit
 * tests are all derived from it, and nothing is stored, so a changed field shows in the next call.
 * Methods that go from screen to local space invert the matrix and give up when it is singular.
 */
#include "engine/ui/RectTransform.hpp"

#include "engine/Reflect.hpp"
#include "engine/Screen.hpp"
#include "engine/ui/Canvas.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(RectTransform) {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}

namespace {

glm::mat3 Translate(const Vector2& t) {
    glm::mat3 m(1.f);
    // glm matrices are stored by column, so the third column holds the translation. It takes
    // effect because Apply gives points a third component of 1.
    m[2] = glm::vec3(t, 1.f);
    return m;
}

// The 2-D part of the object's local rotation and scale.
glm::mat3 RotateScale(const Transform* t) {
    Vector3 s = t->localScale();
    // The angle is read from where the rotation sends the x axis. A quarter turn sends it to (0,
    // 1), which gives 90 degrees.
    Vector3 x = t->localRotation() * Vector3(1, 0, 0);
    float angle = std::atan2(x.y, x.x);
    float c = std::cos(angle), sn = std::sin(angle);
    glm::mat3 m(1.f);
    m[0] = glm::vec3(c * s.x, sn * s.x, 0);
    m[1] = glm::vec3(-sn * s.y, c * s.y, 0);
    return m;
}

Vector2 Apply(const glm::mat3& m, const Vector2& p) {
    glm::vec3 r = m * glm::vec3(p, 1.f);
    return {r.x, r.y};
}

}  // namespace

RectTransform::RectTransform() { UI::EnsureInstalled(); }

RectTransform* RectTransform::parentRect() const {
    // Only the direct parent is looked at. A plain object in between ends the chain, and Frame
    // then lays out against the screen.
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::Frame(glm::mat3& toScreen, Rect& local) const {
    const Canvas* canvas = gameObject()->GetComponent<Canvas>();
    // A root canvas ignores its own anchors, offsets and transform. On a 1600 by 1200 screen with
    // scale factor 2 it is 800 by 600 around its centre, and local x -400 lands on pixel 0.
    if (canvas && canvas->isRootCanvas()) {
        // A root canvas covers the screen, in units of its scale factor.
        float s = canvas->scaleFactor();
        float w = static_cast<float>(Screen::width()) / s, h = static_cast<float>(Screen::height()) / s;
        local = Rect(-w * 0.5f, -h * 0.5f, w, h);
        toScreen = Translate({Screen::width() * 0.5f, Screen::height() * 0.5f});
        toScreen[0][0] = s;
        toScreen[1][1] = s;
        return;
    }
    glm::mat3 parentToScreen(1.f);
    Rect parent(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (const RectTransform* p = parentRect()) p->Frame(parentToScreen, parent);

    Vector2 psize = parent.size();
    // The anchors take a share of the parent and sizeDelta is added to it: in a parent 800 wide,
    // anchors 0 and 1 with sizeDelta -20 give 780.
    Vector2 size = psize * (anchorMax - anchorMin) + sizeDelta;
    Vector2 aMin = parent.min() + psize * anchorMin;
    Vector2 aMax = parent.min() + psize * anchorMax;
    Vector2 localPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
    local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    // Read from right to left: turn and scale about the pivot, which is the local origin, then
    // move to the place in the parent, then go on to the screen. Another order would turn the
    // element about the wrong point.
    toScreen = parentToScreen * Translate(localPos) * RotateScale(transform());
}

Rect RectTransform::rect() const {
    glm::mat3 m;
    Rect r;
    Frame(m, r);
    return r;
}

glm::mat3 RectTransform::LocalToScreen() const {
    glm::mat3 m;
    Rect r;
    Frame(m, r);
    return m;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    glm::mat3 m;
    Rect r;
    Frame(m, r);
    // Lower left, upper left, upper right, lower right, as seen before rotation.
    const Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (int i = 0; i < 4; ++i) corners[i] = Vector3(Apply(m, local[i]), 0.f);
}

Rect RectTransform::screenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // The upright box around the corners. Taking minimum and maximum keeps the size positive under
    // negative scale, and a rotated element gets a box larger than itself.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vector2 RectTransform::position() const { return Apply(LocalToScreen(), {0, 0}); }

void RectTransform::SetPosition(const Vector2& screenPoint) {
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return;
    // The pivot moves by the difference, seen in the parent's space.
    glm::mat3 parentToScreen(1.f);
    if (const RectTransform* p = parentRect()) parentToScreen = p->LocalToScreen();
    if (std::fabs(glm::determinant(parentToScreen)) < 1e-12f) return;
    glm::mat3 inv = glm::inverse(parentToScreen);
    // Subtracting two converted points cancels the parent's translation, leaving the pure offset:
    // under a parent scaled by 2, a move of 10 pixels adds 5.
    Vector2 delta = Apply(inv, screenPoint) - Apply(inv, position());
    anchoredPosition += delta;
}

Vector2 RectTransform::ScreenToLocal(const Vector2& screenPoint) const {
    // This value is what the caller gets when the conversion fails, and it looks the same as a
    // point on the pivot.
    Vector2 out{0, 0};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(this, screenPoint, out);
    return out;
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
    glm::mat3 m;
    Rect r;
    Frame(m, r);
    // An element scaled to nothing has no inverse and cannot be hit. Otherwise the point is
    // brought into local space, so a rotated element is tested by its true shape and not by the
    // box of screenRect.
    if (std::fabs(glm::determinant(m)) < 1e-12f) return false;
    return r.Contains(Apply(glm::inverse(m), screenPoint));
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }

void RectTransform::SetOffsetMin(const Vector2& v) {
    Vector2 d = v - offsetMin();
    // The opposite edge stays put. With pivot 0.5, sizeDelta 100 and anchoredPosition 50, moving
    // the minimum from 0 to 20 gives 80 and 60, and offsetMax remains 100.
    sizeDelta -= d;
    anchoredPosition += d * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += d * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    if (!std::isfinite(size)) return;
    int i = axis == Axis::Horizontal ? 0 : 1;
    Rect parent(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (const RectTransform* p = parentRect()) parent = p->rect();
    float psize = i == 0 ? parent.width : parent.height;
    // Solves the size formula of Frame for sizeDelta: a width of 500 with anchors 0.25 and 0.75 in
    // a parent 800 wide needs 500 - 400 = 100. The pivot stays where it is, so the edges move
    // around it.
    sizeDelta[i] = size - psize * (anchorMax[i] - anchorMin[i]);
}

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint, Vector2& localPoint) {
    if (!rect) return false;
    glm::mat3 m = rect->LocalToScreen();
    // The output is left untouched on failure, so callers must look at the result first.
    if (std::fabs(glm::determinant(m)) < 1e-12f) return false;
    localPoint = Apply(glm::inverse(m), screenPoint);
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint) {
    return rect && rect->ContainsScreenPoint(screenPoint);
}

}  // namespace RectTransformUtility

}  // namespace engine
