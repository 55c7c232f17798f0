#include "missions/QuorvexSystem.hpp"

#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"

SKY_DEFINE_COMPONENT(QuorvexSystem) {
    using Q = QuorvexSystem;
    Singleton<Q>::ReflectSingleton(r);
    r.Field("canvas", &Q::canvas);
    r.Field("canvasGroup", &Q::canvasGroup);
    r.Method("EnableSystem", &Q::EnableSystem);
    r.Method("EnableMapIntraction", &Q::EnableMapIntraction);
}

void QuorvexSystem::EnableSystem(bool on) {
    if (engine::Canvas* c = canvas.get()) c->SetEnabled(on);
}

void QuorvexSystem::EnableMapIntraction(bool on) {
    engine::CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    if (engine::Canvas* c = canvas.get()) c->sortingOrder = on ? 1 : -1;
    group->interactable = on;
}
