#include "core/flow/debug/LODTestingScript.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/render/LODGroup.hpp"

SKY_DEFINE_COMPONENT(LODTestingScript) {
    r.Field("doDestroyScriptAfterDone", &LODTestingScript::doDestroyScriptAfterDone);
    r.Field("scaleList", &LODTestingScript::scaleList);
    r.Field("objectSizeToSet", &LODTestingScript::objectSizeToSet);
    r.Method("CalculateLODs", &LODTestingScript::CalculateLODs);
}

bool LODTestingScript::CalculateLODs() {
    std::vector<engine::Renderer*> renderers;
    for (int i = 0; i < transform()->childCount(); ++i)
        for (engine::Renderer* r : transform()->GetChild(i)->gameObject()->GetComponentsInChildren<engine::Renderer>(true))
            renderers.push_back(r);
    if (scaleList.size() < renderers.size()) {
        engine::Log::Error(this, "LOD list needs " + std::to_string(renderers.size()) + " heights, has " +
                                     std::to_string(scaleList.size()));
        return false;
    }
    engine::LODGroup* group = GetComponent<engine::LODGroup>();
    if (!group) group = gameObject()->AddComponent<engine::LODGroup>();
    std::vector<engine::LOD> lods;
    for (size_t i = 0; i < renderers.size(); ++i) lods.emplace_back(scaleList[i], std::vector<engine::Ref<engine::Renderer>>{renderers[i]});
    group->SetLODs(lods);
    if (objectSizeToSet > 0) group->size = objectSizeToSet;
    if (doDestroyScriptAfterDone) engine::Destroy(this);
    return true;
}
