/*
 * Delivers one data-wired call: it resolves the target, picks the argument and calls the method by
 * name on the matching components.
 */
#include "engine/Event.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine::detail {

void InvokePersistent(const PersistentCall& call, const Value& dynamicArg) {
    GameObject* go = call.target.get();
    // A target that is gone or going is passed over silently, without the warning below.
    if (!go || go->IsDestroying()) return;
    const Value& arg = call.argument ? *call.argument : dynamicArg;
    bool any = false;
    // Components are freed only at the end of the frame: walking by index stays valid.
    const auto& list = go->components();
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->IsDestroying()) continue;
        if (!call.component.empty()) {
            const TypeInfo* want = TypeRegistry::Find(call.component);
            if (!want || !c->GetType().IsA(*want)) continue;
        }
        if (c->CallMethod(call.method, arg)) {
            any = true;
            // With a component type named, the first one that accepts the method ends the walk;
            // with none named, the walk goes on.
            if (!call.component.empty()) break;
        }
    }
    if (!any)
        Log::WarningOnce("persistent:" + go->name + "." + call.component + "." + call.method,
                         "event listener " + call.component + "." + call.method + " not found on " + go->name);
}

}  // namespace engine::detail
