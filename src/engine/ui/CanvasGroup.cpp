/*
 * Works out the combined alpha and flags of an object by walking from it to the root. Nothing is
 * cached, so a changed group shows in the next query.
 */
#include "engine/ui/CanvasGroup.hpp"

#include "engine/Reflect.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(CanvasGroup) {
    r.Field("alpha", &CanvasGroup::alpha);
    r.Field("interactable", &CanvasGroup::interactable);
    r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    r.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {

// Calls f for each enabled group from `go` upwards; f returns false to stop.
template <class F>
void ForGroups(const GameObject* go, F f) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject()->components()) {
            if (c->IsDestroying() || !c->enabled() || !c->GetType().IsA(CanvasGroup::StaticType())) continue;
            auto* g = static_cast<const CanvasGroup*>(c.get());
            if (!f(*g)) return;
            // The stop waits until this object's components are done, so other groups beside the
            // ignoring one still count.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::GroupAlpha(const GameObject* go) {
    float a = 1.f;
    ForGroups(go, [&](const CanvasGroup& g) {
        // Clamping each factor keeps an alpha above 1 from cancelling a parent's fade: 2 under 0.5
        // gives 0.5, not 1.
        a *= Mathf::Clamp01(g.alpha);
        return true;
    });
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) {
        // The first group that refuses settles the answer and ends the walk.
        ok = g.interactable;
        return ok;
    });
    return ok;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject* go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) {
        ok = g.blocksRaycasts;
        return ok;
    });
    return ok;
}

}  // namespace engine
