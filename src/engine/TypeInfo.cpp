/*
 * Looks up fields and methods by name along a type's bases, and keeps the process-wide table of
 * types by name. Add puts each type into a sorted map and a hashed one; Find reads the hashed one,
 * and All walks the sorted one, so its list comes in name order.
 */
#include "engine/TypeInfo.hpp"

#include "engine/Log.hpp"

#include <map>
#include <unordered_map>

namespace engine {

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    // The walk starts at the type itself, so a derived field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->methods.find(n);
        if (it != t->methods.end()) return &it->second;
    }
    return nullptr;
}

namespace TypeRegistry {
static std::map<std::string, TypeInfo*>& Map() {
    // Built on first use, so registration from static constructors works in whatever order they
    // run.
    static std::map<std::string, TypeInfo*> m;
    return m;
}
// The same types hashed: every component node of a level looks its type up.
static std::unordered_map<std::string, TypeInfo*>& Hashed() {
    static std::unordered_map<std::string, TypeInfo*> m;
    return m;
}
void Add(TypeInfo& type) {
    auto [it, inserted] = Map().emplace(type.name, &type);
    if (!inserted && it->second != &type) Log::Error("two types registered under the name " + type.name);
    // Takes the entry the sorted map holds, so after a name clash both maps keep the type added
    // first.
    Hashed().emplace(type.name, it->second);
}
TypeInfo* Find(const std::string& name) {
    auto it = Hashed().find(name);
    return it == Hashed().end() ? nullptr : it->second;
}
std::vector<TypeInfo*> All() {
    std::vector<TypeInfo*> out;
    for (auto& [k, v] : Map()) out.push_back(v);
    return out;
}
}  // namespace TypeRegistry

}  // namespace engine
