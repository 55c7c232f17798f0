/*
 * Gives a marker its rectangle and canvas group from its own object, and finds transforms by the
 * names listed on it.
 */
#include "missions/QVXPrefab.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"

SKY_DEFINE_RECORD(CustomTransform) {
    r.Field("name", &CustomTransform::name).Field("transform", &CustomTransform::transform);
}

SKY_DEFINE_COMPONENT(QVXPrefab) {
    r.Field("CustomTransforms", &QVXPrefab::CustomTransforms);
    r.Field("PrefabRect", &QVXPrefab::PrefabRect);
    r.Field("PrefabCanvasGroup", &QVXPrefab::PrefabCanvasGroup);
}

void QVXPrefab::OnEnable() { PrefabRect = GetComponent<engine::RectTransform>(); }

void QVXPrefab::TakeCanvasGroup() {
    engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
    if (!group) {
        group = gameObject()->AddComponent<engine::CanvasGroup>();
        // Only a group added here gets these settings; one already on the object keeps its own.
        group->blocksRaycasts = false;
        group->interactable = false;
    }
    PrefabCanvasGroup = group;
}

// The first entry with the name wins. Null means an unknown name or an entry whose transform is
// unset.
engine::Transform* QVXPrefab::GetCustomTransform(const std::string& name) const {
    for (const CustomTransform& c : CustomTransforms)
        if (c.name == name) return c.transform.get();
    return nullptr;
}
