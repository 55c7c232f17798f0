/*
 * Scrolls by changing the content's anchoredPosition; no separate scroll offset is stored.
 * Positions are measured in the viewport's own space, where BoundsInView gives the content's box
 * and the view's rect is the window over it. Setting a normalised position, ScrollTo and dragging
 * each work out a shift in that space and pass it to MoveContent. That converts the shift to the
 * content's parent space, applies it, lets ClampContent correct the result and then notifies.
 */
#include "engine/ui/ScrollRect.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(ScrollRect) {
    RegisterEnum<ScrollRect::MovementType>({{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                            {"Elastic", ScrollRect::MovementType::Elastic},
                                            {"Clamped", ScrollRect::MovementType::Clamped}});
    r.Field("content", &ScrollRect::content);
    r.Field("viewport", &ScrollRect::viewport);
    r.Field("horizontal", &ScrollRect::horizontal);
    r.Field("vertical", &ScrollRect::vertical);
    r.Field("movementType", &ScrollRect::movementType);
    r.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    r.Field("onValueChanged", &ScrollRect::onValueChanged);
    r.Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
    r.Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
}

namespace {
Vector2 Apply(const glm::mat3& m, const Vector2& p) {
    glm::vec3 r = m * glm::vec3(p, 1.f);
    return {r.x, r.y};
}
// A z of 0 leaves out the matrix's translation: this maps a shift, while Apply maps a point.
Vector2 ApplyLinear(const glm::mat3& m, const Vector2& v) {
    glm::vec3 r = m * glm::vec3(v, 0.f);
    return {r.x, r.y};
}
bool Invertible(const glm::mat3& m) { return std::fabs(glm::determinant(m)) > 1e-12f; }
}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

// The rect may be rotated or scaled against the view, so its four screen corners are mapped back
// into view space and boxed. On false, `out` is left untouched.
bool ScrollRect::BoundsInView(const RectTransform* rt, Rect& out) const {
    RectTransform* view = View();
    if (!rt || !view) return false;
    glm::mat3 toView = view->LocalToScreen();
    if (!Invertible(toView)) return false;
    glm::mat3 inv = glm::inverse(toView);
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // The limits start inside out so that the first corner replaces both.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& p : c) {
        Vector2 q = Apply(inv, {p.x, p.y});
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    out = Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    return true;
}

Vector2 ScrollRect::normalizedPosition() const {
    Rect c;
    RectTransform* view = View();
    if (!view || !BoundsInView(content.get(), c)) return {0, 0};
    Rect v = view->rect();
    Vector2 out;
    for (int i = 0; i < 2; ++i) {
        float hidden = c.size()[i] - v.size()[i];
        float off = v.min()[i] - c.min()[i];
        // With a view from 0 to 100 and content from -50 to 250, hidden is 200 and off is 50,
        // which gives 0.25. When both sizes match there is nothing to divide by, so the answer is
        // 1 if the content starts before the view's lower edge, else 0.
        out[i] = std::fabs(hidden) < 1e-4f ? (off > 1e-4f ? 1.f : 0.f) : off / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(const Vector2& p) {
    Rect c;
    RectTransform* view = View();
    if (!view || !BoundsInView(content.get(), c) || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    Rect v = view->rect();
    Vector2 delta{0, 0};
    for (int i = 0; i < 2; ++i) {
        float hidden = c.size()[i] - v.size()[i];
        // The inverse of normalizedPosition: for p = 0.25, 200 hidden and a view starting at 0,
        // the content must start at -50. p is not limited to 0..1 here; ClampContent pulls an
        // overshoot back unless movement is Unrestricted.
        float wantMin = v.min()[i] - p[i] * hidden;
        delta[i] = wantMin - c.min()[i];
    }
    MoveContent(delta, true);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

void ScrollRect::MoveContent(Vector2 delta, bool notify) {
    RectTransform* c = content.get();
    RectTransform* view = View();
    if (!c || !view) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // A zero shift ends here, with neither a clamp nor an event.
    if (delta == Vector2(0, 0)) return;
    // Viewport space to screen, then to the content's parent space.
    Vector2 screen = ApplyLinear(view->LocalToScreen(), delta);
    glm::mat3 parent(1.f);
    if (RectTransform* p = c->parentRect()) parent = p->LocalToScreen();
    if (!Invertible(parent)) return;
    // Compared again after ClampContent, so the event follows the net movement and not the
    // requested one.
    Vector2 before = c->anchoredPosition;
    c->anchoredPosition += ApplyLinear(glm::inverse(parent), screen);
    ClampContent();
    if (notify && c->anchoredPosition != before) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::ClampContent() {
    if (movementType == MovementType::Unrestricted) return;
    RectTransform* c = content.get();
    RectTransform* view = View();
    Rect b;
    if (!c || !view || !BoundsInView(c, b)) return;
    Rect v = view->rect();
    Vector2 fix{0, 0};
    // Each axis is corrected by itself, in view space.
    for (int i = 0; i < 2; ++i) {
        float cmin = b.min()[i], cmax = b.max()[i], vmin = v.min()[i], vmax = v.max()[i];
        if (b.size()[i] <= v.size()[i]) {
            // Smaller than the view: keep it inside.
            if (cmin < vmin) fix[i] = vmin - cmin;
            else if (cmax > vmax) fix[i] = vmax - cmax;
        } else {
            // Content larger than the view must cover it, so the tests are reversed: with a view
            // of 0..100, content at 20..320 moves by -20, and content at -250..50 moves by +50.
            if (cmin > vmin) fix[i] = vmin - cmin;
            else if (cmax < vmax) fix[i] = vmax - cmax;
        }
    }
    if (fix == Vector2(0, 0)) return;
    Vector2 screen = ApplyLinear(view->LocalToScreen(), fix);
    glm::mat3 parent(1.f);
    if (RectTransform* p = c->parentRect()) parent = p->LocalToScreen();
    if (Invertible(parent)) c->anchoredPosition += ApplyLinear(glm::inverse(parent), screen);
}

void ScrollRect::ScrollTo(const RectTransform* child) {
    RectTransform* view = View();
    Rect b;
    if (!child || !view || !content.get() || !child->transform()->IsChildOf(content->transform())) {
        Log::Warning(this, "ScrollTo: the target is not inside the content");
        return;
    }
    if (!BoundsInView(child, b)) return;
    Rect v = view->rect();
    Vector2 delta{0, 0};
    // Shifts just far enough to bring the nearer edge in: with a view of 0..100, a child at
    // 120..150 gives -50. A child already in view gives 0, and MoveContent then does nothing.
    for (int i = 0; i < 2; ++i) {
        if (b.size()[i] >= v.size()[i] || b.min()[i] < v.min()[i])
            delta[i] = v.min()[i] - b.min()[i];
        else if (b.max()[i] > v.max()[i])
            delta[i] = v.max()[i] - b.max()[i];
    }
    // Lists read from the top: a child taller than the view shows its top edge.
    if (b.size()[1] >= v.size()[1]) delta[1] = v.max()[1] - b.max()[1];
    MoveContent(delta, true);
}

void ScrollRect::OnBeginDrag(const PointerEventData&) { dragging_ = true; }

// The pointer's screen shift is taken into view space first, so that the horizontal and vertical
// switches act along the view's axes even when it is rotated or scaled.
void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* view = View();
    if (!view) return;
    glm::mat3 m = view->LocalToScreen();
    if (!Invertible(m)) return;
    MoveContent(ApplyLinear(glm::inverse(m), e.delta), true);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

}  // namespace engine
