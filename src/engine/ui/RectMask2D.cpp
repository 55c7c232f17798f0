/*
 * Finds the clip rectangle of an object by walking from it up through its parents and intersecting
 * the screen rectangles of the enabled masks. Nothing is cached, so moved masks count at once.
 */
#include "engine/ui/RectMask2D.hpp"

#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

namespace engine {

SKY_DEFINE_COMPONENT(RectMask2D) {}

bool RectMask2D::ClipRectFor(const GameObject* go, Rect& out) {
    bool any = false;
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        const RectMask2D* mask = t->gameObject()->GetComponent<RectMask2D>();
        if (!mask || !mask->enabled()) continue;
        const RectTransform* rt = t->gameObject()->GetComponent<RectTransform>();
        if (!rt) continue;
        Rect r = rt->screenRect();
        if (!any) {
            out = r;
            any = true;
        } else {
            float x0 = std::max(out.x, r.x), y0 = std::max(out.y, r.y);
            float x1 = std::min(out.xMax(), r.xMax()), y1 = std::min(out.yMax(), r.yMax());
            // Masks at (0,0) and (50,50), both 100 by 100, leave 50 by 50 at (50,50). Masks that
            // do not meet leave a size of zero, and the result is still true.
            out = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
        }
    }
    return any;
}

}  // namespace engine
