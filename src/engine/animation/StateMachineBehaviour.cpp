/*
 * Creates state behaviours from registered types and fills them from JSON. Callers pick a type by
 * name or TypeInfo, own the returned instance, then call LoadFields on it.
 */
#include "engine/animation/StateMachineBehaviour.hpp"

namespace engine {

TypeInfo& StateMachineBehaviour::StaticType() {
    static TypeInfo& t = MakeBehaviourType<StateMachineBehaviour>("StateMachineBehaviour", nullptr);
    return t;
}
static AutoRegister skyRegister_StateMachineBehaviour(&StateMachineBehaviour::StaticType);

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const TypeInfo& type) {
    // Abstract types and those without a default constructor have no create function, so they give
    // null too.
    if (!type.IsA(StaticType()) || !type.create) return nullptr;
    // The creator converts to StateMachineBehaviour* before void*, so this cast back is exact.
    return std::unique_ptr<StateMachineBehaviour>(static_cast<StateMachineBehaviour*>(type.create()));
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const std::string& typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    return type ? Create(*type) : nullptr;
}

void StateMachineBehaviour::LoadFields(const Json& fields, LoadContext& ctx) {
    // Reflected members are reached from the most-derived address.
    ReadRecordFields(GetType(), dynamic_cast<void*>(this), fields, ctx);
}

}  // namespace engine
