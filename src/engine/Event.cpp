#include "engine/Event.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine::detail {

void InvokePersistent(const PersistentCall& call, const Value& dynamicArg) {
    GameObject* go = call.target.get();
    if (!go || go->IsDestroying()) return;
    const Value& arg = call.argument ? *call.argument : dynamicArg;
    bool any = false;
    // Receivers may change the component list; walk a snapshot.
    std::vector<Ref<Component>> comps;
    for (auto& c : go->components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->IsDestroying()) continue;
        if (!call.component.empty()) {
            const TypeInfo* want = TypeRegistry::Find(call.component);
            if (!want || !c->GetType().IsA(*want)) continue;
        }
        if (c->CallMethod(call.method, arg)) {
            any = true;
            if (!call.component.empty()) break;
        }
    }
    if (!any)
        Log::WarningOnce("persistent:" + go->name + "." + call.component + "." + call.method,
                         "event listener " + call.component + "." + call.method + " not found on " + go->name);
}

}  // namespace engine::detail
