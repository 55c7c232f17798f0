#pragma once
// Run-time type records: the component and record types that scene data, calls
// by name and look-ups by type reach.
#include "engine/Value.hpp"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
struct LoadContext;
struct WriteContext;

// Which hooks a component type overrides, so the frame only visits those.
enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookCollision = 1u << 3,
    kHookTrigger = 1u << 4,
    kHookAnimatorMove = 1u << 5,
    kHookAnimatorIK = 1u << 6,
    kHookApplicationPause = 1u << 7,
};

// What a field holds, for tools that read fields by name.
enum class FieldKind {
    Bool,
    Integer,
    Number,
    String,
    Vector2,
    Vector3,
    Vector4,
    Rotation,
    Color,
    Enumeration,
    List,
    Map,
    Record,
    Reference,
    Listeners,
    Asset,
    Template,
    Curve,
    ClipEvent,
};

struct FieldInfo {
    std::string name;
    FieldKind kind;
    // Reads the field of the object at `self` from JSON; reports through the context.
    std::function<void(void* self, const nlohmann::json& value, LoadContext& ctx)> load;
    // Writes the field's value as JSON (the form `load` reads back).
    std::function<void(const void* self, nlohmann::json& out, const WriteContext& ctx)> write;
    // Sets the field of `self` from the same field of `from` (the same type) as `load` would set
    // it from what `write` writes, without the JSON; false, with `self` untouched, when that value
    // needs the JSON way (a report, a look-up, a normalised read). Empty: always the JSON way.
    std::function<bool(void* self, const void* from)> copy;
};

class System;

struct MethodInfo {
    std::string name;
    std::function<void(Component* self, const Value& arg)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    bool isComponent = false;
    uint32_t hooks = 0;
    // Makes a new instance (components: a Component*, records: the record); null for abstract types.
    std::function<void*()> create;
    std::function<void(void*)> destroy;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, MethodInfo> methods;
    // Live components of this type and of every type derived from it, in creation order.
    std::vector<Component*> instances;
    size_t liveInstances = 0;
    // Systems (with phase bits) that sleep while no instance exists: woken when one is added.
    std::vector<std::pair<System*, uint32_t>> wakeOnAdd;

    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

namespace TypeRegistry {
void Add(TypeInfo& type);
TypeInfo* Find(const std::string& name);
std::vector<TypeInfo*> All();
}  // namespace TypeRegistry

template <class T>
struct HookProbe;

struct AutoRegister {
    explicit AutoRegister(TypeInfo& (*get)()) { TypeRegistry::Add(get()); }
};

}  // namespace engine

// In the class body of every component type.
#define SKY_COMPONENT(Type, BaseType)                                            \
public:                                                                           \
    using Super = BaseType;                                                       \
    using SelfType = Type;                                                        \
    static ::engine::TypeInfo& StaticType();                                      \
    const ::engine::TypeInfo& GetType() const override { return StaticType(); }  \
    template <class>                                                              \
    friend struct ::engine::HookProbe;                                            \
                                                                                  \
private:

// In the body of every plain record type read from data (data assets, nested records).
#define SKY_RECORD(Type)                     \
public:                                      \
    using SelfType = Type;                   \
    static ::engine::TypeInfo& StaticType(); \
                                             \
private:
