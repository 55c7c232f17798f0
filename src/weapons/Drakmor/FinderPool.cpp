/*
 * Caches tag searches so that many seekers share one per frame: a request marks its tag, and
 * Update searches again for marked tags and clears the mark.
 */
#include "weapons/Drakmor/FinderPool.hpp"

#include "engine/GameObject.hpp"
#include "weapons/Drakmor/DrakmorType.hpp"

namespace Drakmor {

DRAKMOR_DEFINE_COMPONENT(FinderPool) { r.Method("ClearTarget", &FinderPool::ClearTarget); }

void FinderPool::Refresh(const std::string& tag, TargetCollector& collector) {
    collector.Targets.clear();
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag(tag)) collector.Targets.emplace_back(go);
}

// The reference stays valid while other tags are added, but not past ClearTarget.
TargetCollector& FinderPool::FindTargetTag(const std::string& tag) {
    auto [it, made] = TargetList.try_emplace(tag);
    if (made) {
        TargetTypeCount = static_cast<int>(TargetList.size());
        Refresh(tag, it->second);
    }
    it->second.IsActive = true;
    return it->second;
}

void FinderPool::ClearTarget() {
    TargetList.clear();
    TargetTypeCount = 0;
}

void FinderPool::Update() {
    for (auto& [tag, collector] : TargetList) {
        // An unrequested tag keeps its old list, so the next request may see gone objects and
        // callers must check each reference.
        if (!collector.IsActive) continue;
        Refresh(tag, collector);
        collector.IsActive = false;
    }
}

}  // namespace Drakmor
