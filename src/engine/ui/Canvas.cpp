/*
 * Answers where a canvas sits among nested canvases: its root, the canvas that decides its
 * sorting, and its scale. Each answer is found by walking up the parents at call time, so
 * reparenting or disabling a canvas takes effect on the next call.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/UiTypes.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Canvas) {
    RegisterEnum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                              {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                              {"WorldSpace", RenderMode::WorldSpace}});
    r.Field("renderMode", &Canvas::renderMode);
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("overrideSorting", &Canvas::overrideSorting);
    r.Field("pixelPerfect", &Canvas::pixelPerfect);
}

Canvas::Canvas() { UI::EnsureInstalled(); }

// Starts at the parent object, so a canvas never finds itself. A disabled canvas is skipped as if
// it were absent, which can make a nested one count as root.
static Canvas* ParentCanvas(const Canvas* c) {
    Transform* p = c->transform()->parent();
    for (; p; p = p->parent())
        for (auto& comp : p->gameObject()->components())
            if (!comp->IsDestroying() && comp->enabled() && comp->GetType().IsA(Canvas::StaticType()))
                return static_cast<Canvas*>(comp.get());
    return nullptr;
}

bool Canvas::isRootCanvas() const { return ParentCanvas(this) == nullptr; }

Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    while (Canvas* p = ParentCanvas(c)) c = p;
    return c;
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideSorting) {
        const Canvas* p = ParentCanvas(c);
        if (!p) break;
        c = p;
    }
    return c;
}

float Canvas::scaleFactor() const {
    const Canvas* root = this;
    while (const Canvas* p = ParentCanvas(root)) root = p;
    // A disabled scaler counts as none, giving 1.
    if (auto* scaler = root->gameObject()->GetComponent<CanvasScaler>())
        if (scaler->enabled()) return scaler->ScaleFactor();
    return 1.f;
}

}  // namespace engine
