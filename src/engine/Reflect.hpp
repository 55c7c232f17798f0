#pragma once
// Registering a type's tunable fields and its methods by name.
//
//   // HealthSystem.cpp
//   SKY_DEFINE_COMPONENT(HealthSystem) {
//       r.Field("maxHealth", &HealthSystem::maxHealth);
//       r.Method("Init", &HealthSystem::Init);
//   }
//
// Loading sets only the fields that the data names; constructor defaults stand elsewhere.
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"

#include <array>
#include <functional>
#include <limits>
#include <utility>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;

// The state of one file being read: where we are (for reports) and the references to resolve.
struct LoadContext {
    std::string file;
    std::vector<std::string> path;
    // Run once every object of the file exists.
    std::vector<std::function<void()>> deferred;
    // Resolves a reference string to an object of this file.
    std::function<GameObject*(const std::string&)> findObject;

    std::string Where() const;
    // Reported once per file and path; the default stands.
    void Report(const std::string& message);
    struct Scope {
        LoadContext& ctx;
        Scope(LoadContext& c, std::string part) : ctx(c) { ctx.path.push_back(std::move(part)); }
        ~Scope() { ctx.path.pop_back(); }
    };
};

// Enumerations by name.
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> t;
        return t;
    }
};
template <class E>
void RegisterEnum(std::initializer_list<std::pair<const char*, E>> names) {
    auto& t = EnumNames<E>::Table();
    t.clear();
    for (auto& [n, v] : names) t.emplace_back(n, v);
}
template <class E>
std::string EnumToString(E value) {
    for (auto& [n, v] : EnumNames<E>::Table())
        if (v == value) return n;
    return std::to_string(static_cast<long long>(value));
}
template <class E>
bool EnumFromString(const std::string& s, E& out) {
    for (auto& [n, v] : EnumNames<E>::Table())
        if (n == s) {
            out = v;
            return true;
        }
    return false;
}

// Reads one value of type T from JSON. Specialised per kind below.
template <class T, class Enable = void>
struct FieldCodec;

template <class T>
void ReadField(T& out, const Json& j, LoadContext& ctx) {
    FieldCodec<T>::Read(out, j, ctx);
}

std::string JsonTypeName(const Json& j);

template <>
struct FieldCodec<bool> {
    static void Read(bool& out, const Json& j, LoadContext& ctx) {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number_integer())
            out = j.get<long long>() != 0;
        else
            ctx.Report("expected a bool, found " + JsonTypeName(j));
    }
};

// Numbers checked into the field's range: a whole number for integers, finite for floats.
bool JsonToInteger(const Json& j, long long& out, LoadContext& ctx);
bool JsonToFloat(const Json& j, double& out, double limit, LoadContext& ctx);
void ReportOutOfRange(LoadContext& ctx, long long lo, unsigned long long hi);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(T& out, const Json& j, LoadContext& ctx) {
        if constexpr (std::is_integral_v<T>) {
            long long v = 0;
            if (!JsonToInteger(j, v, ctx)) return;
            if (!std::in_range<T>(v)) {
                ReportOutOfRange(ctx, static_cast<long long>(std::numeric_limits<T>::min()),
                                 static_cast<unsigned long long>(std::numeric_limits<T>::max()));
                return;
            }
            out = static_cast<T>(v);
        } else {
            double d = 0;
            if (!JsonToFloat(j, d, static_cast<double>(std::numeric_limits<T>::max()), ctx)) return;
            out = static_cast<T>(d);
        }
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(std::string& out, const Json& j, LoadContext& ctx) {
        if (j.is_string())
            out = j.get<std::string>();
        else
            ctx.Report("expected a string, found " + JsonTypeName(j));
    }
};

bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* keys);

template <>
struct FieldCodec<Vector2> {
    static void Read(Vector2& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
    static void Read(Vector3& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector4> {
    static void Read(Vector4& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Quaternion> {
    // [x, y, z] Euler degrees, {"euler": [...]}, or {"x","y","z","w"}.
    static void Read(Quaternion& out, const Json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<Color> {
    // [r, g, b(, a)] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
    static void Read(Color& out, const Json& j, LoadContext& ctx);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& out, const Json& j, LoadContext& ctx) {
        if (j.is_string()) {
            if (!EnumFromString(j.get<std::string>(), out)) ctx.Report("unknown name " + j.get<std::string>());
        } else if (j.is_number_integer()) {
            // Only a value the enumeration names: anything else is no value of it.
            long long v = 0;
            if (!JsonToInteger(j, v, ctx)) return;
            for (auto& [n, e] : EnumNames<E>::Table())
                if (static_cast<long long>(e) == v) {
                    out = e;
                    return;
                }
            if (EnumNames<E>::Table().empty() && std::in_range<std::underlying_type_t<E>>(v)) {
                out = static_cast<E>(v);
                return;
            }
            ctx.Report("no enumeration value " + std::to_string(v));
        } else {
            ctx.Report("expected an enumeration name, found " + JsonTypeName(j));
        }
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(std::vector<T>& out, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Report("expected a list, found " + JsonTypeName(j));
            return;
        }
        // Sized first, so references resolve into the final storage.
        out.assign(j.size(), T{});
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            FieldCodec<T>::Read(out[i], j[i], ctx);
        }
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static void Read(std::array<T, N>& out, const Json& j, LoadContext& ctx) {
        if (!j.is_array() || j.size() > N) {
            ctx.Report("expected a list of at most " + std::to_string(N));
            return;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            FieldCodec<T>::Read(out[i], j[i], ctx);
        }
    }
};

template <class K, class V>
struct FieldCodec<std::map<K, V>, std::enable_if_t<std::is_same_v<K, std::string>>> {
    static void Read(std::map<K, V>& out, const Json& j, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.Report("expected an object, found " + JsonTypeName(j));
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            FieldCodec<V>::Read(out[it.key()], it.value(), ctx);
        }
    }
};

// Object and component references: {"ref": "id-or-path"} or "@id-or-path", within the same file.
// The text is read at once (a wrong shape is reported there); the look-up waits until every
// object of the file exists.
struct RefText {
    bool isNull = false;
    std::string text;
};
bool ReadRefText(const Json& j, LoadContext& ctx, RefText& out);
GameObject* ResolveObjectRef(const RefText& ref, LoadContext& ctx);
Component* FindComponentOn(GameObject* go, const TypeInfo& type);

template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(Ref<T>& out, const Json& j, LoadContext& ctx) {
        RefText ref;
        if (!ReadRefText(j, ctx, ref)) return;
        if (ref.isNull) {
            out = nullptr;
            return;
        }
        Ref<T>* slot = &out;
        auto path = ctx.path;
        ctx.deferred.push_back([slot, ref, path, &ctx]() {
            auto saved = ctx.path;
            ctx.path = path;
            if (GameObject* go = ResolveObjectRef(ref, ctx)) {
                if constexpr (std::is_same_v<T, GameObject>) {
                    *slot = go;
                } else if (T* c = go->template GetComponent<T>()) {
                    *slot = c;
                } else {
                    ctx.Report("the referenced object has no component of the wanted type");
                }
            }
            ctx.path = saved;
        });
    }
};

// Persistent listeners: [{"target": ref, "component": "Type", "method": "Name", "arg": value}].
void ReadPersistentCalls(std::vector<PersistentCall>& out, const Json& j, LoadContext& ctx);

template <class... Args>
struct FieldCodec<Event<Args...>> {
    static void Read(Event<Args...>& out, const Json& j, LoadContext& ctx) {
        ReadPersistentCalls(out.persistentCalls(), j, ctx);
    }
};

// Records (plain structs with SKY_RECORD) read as JSON objects of their fields.
void ReadRecordFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx);

template <class T>
struct FieldCodec<T, std::enable_if_t<EngineTyped<T> && !std::is_base_of_v<Component, T>>> {
    static void Read(T& out, const Json& j, LoadContext& ctx) { ReadRecordFields(T::StaticType(), &out, j, ctx); }
};

// Data assets by name: records loaded once from assets/data and shared.
const void* LoadDataAssetRaw(const std::string& name, const TypeInfo& type);

template <class T>
struct AssetRef {
    std::string name;
    const T* asset = nullptr;
    const T* get() const { return asset; }
    const T* operator->() const { return asset; }
    explicit operator bool() const { return asset != nullptr; }
};

template <class T>
struct FieldCodec<AssetRef<T>> {
    static void Read(AssetRef<T>& out, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            out = {};
            return;
        }
        if (!j.is_string()) {
            ctx.Report("expected an asset name, found " + JsonTypeName(j));
            return;
        }
        out.name = j.get<std::string>();
        out.asset = static_cast<const T*>(LoadDataAssetRaw(out.name, T::StaticType()));
        if (!out.asset) ctx.Report("missing data asset " + out.name);
    }
};

// A template named in data; instantiate it by name through Assets.
struct TemplateRef {
    std::string name;
    bool IsSet() const { return !name.empty(); }
};
template <>
struct FieldCodec<TemplateRef> {
    static void Read(TemplateRef& out, const Json& j, LoadContext& ctx);
};

template <class T>
struct HookProbe {
    static constexpr uint32_t Mask() {
        uint32_t m = 0;
        if (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) m |= kHookUpdate;
        if (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) m |= kHookFixedUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) m |= kHookLateUpdate;
        if (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)> ||
            !std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Component::OnCollisionStay)> ||
            !std::is_same_v<decltype(&T::OnCollisionExit), decltype(&Component::OnCollisionExit)>)
            m |= kHookCollision;
        if (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)> ||
            !std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Component::OnTriggerStay)> ||
            !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)>)
            m |= kHookTrigger;
        if (!std::is_same_v<decltype(&T::OnAnimatorMove), decltype(&Component::OnAnimatorMove)>)
            m |= kHookAnimatorMove;
        if (!std::is_same_v<decltype(&T::OnAnimatorIK), decltype(&Component::OnAnimatorIK)>) m |= kHookAnimatorIK;
        if (!std::is_same_v<decltype(&T::OnApplicationPause), decltype(&Component::OnApplicationPause)>)
            m |= kHookApplicationPause;
        return m;
    }
};

namespace detail {
template <class P>
std::optional<std::decay_t<P>> ConvertArg(const Value& v) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, bool>)
        return ValueToBool(v);
    else if constexpr (std::is_enum_v<D>) {
        if (auto s = std::get_if<std::string>(&v)) {
            D e{};
            if (EnumFromString(*s, e)) return e;
            return std::nullopt;
        }
        if (auto i = ValueToInt(v)) return static_cast<D>(*i);
        return std::nullopt;
    } else if constexpr (std::is_integral_v<D>) {
        if (auto i = ValueToInt(v)) return static_cast<D>(*i);
        return std::nullopt;
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto f = ValueToFloat(v)) return static_cast<D>(*f);
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, std::string>)
        return ValueToString(v);
    else if constexpr (std::is_same_v<D, Vector3>) {
        if (auto p = std::get_if<Vector3>(&v)) return *p;
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, Value>)
        return v;
    else if constexpr (std::is_pointer_v<D>) {
        using Pointee = std::remove_pointer_t<D>;
        if (auto o = std::get_if<Object*>(&v)) {
            if (!*o) return D{nullptr};
            if (auto* p = dynamic_cast<Pointee*>(*o)) return p;
            // A component argument where an object is wanted, or the reverse.
            if constexpr (std::is_same_v<std::remove_cv_t<Pointee>, GameObject>) {
                if (auto* c = dynamic_cast<Component*>(*o)) return c->gameObject();
            }
        }
        if (std::holds_alternative<std::monostate>(v)) return D{nullptr};
        return std::nullopt;
    } else {
        static_assert(sizeof(D) == 0, "unsupported parameter type for a method by name");
    }
}
}  // namespace detail

template <class T>
class Reflector {
public:
    explicit Reflector(TypeInfo& t) : type_(t) {}

    template <class F, class C>
        requires std::is_base_of_v<C, T>
    Reflector& Field(const char* name, F C::*member) {
        type_.fields.push_back({name, [member](void* self, const Json& j, LoadContext& ctx) {
                                    ReadField(static_cast<T*>(self)->*member, j, ctx);
                                }});
        return *this;
    }

    // A field whose value is taken only when `check` passes (it returns why not, or nothing).
    template <class F, class C>
        requires std::is_base_of_v<C, T>
    Reflector& Field(const char* name, F C::*member, std::string (*check)(const F&)) {
        type_.fields.push_back({name, [member, check](void* self, const Json& j, LoadContext& ctx) {
                                    F v = static_cast<T*>(self)->*member;
                                    ReadField(v, j, ctx);
                                    if (std::string why = check(v); !why.empty()) return ctx.Report(why);
                                    static_cast<T*>(self)->*member = std::move(v);
                                }});
        return *this;
    }

    template <class C, class R>
        requires std::is_base_of_v<C, T>
    Reflector& Method(const char* name, R (C::*fn)()) {
        type_.methods[name] = {name, [fn](Component* self, const Value&) { (static_cast<T*>(self)->*fn)(); }};
        return *this;
    }
    template <class C, class R, class P>
        requires std::is_base_of_v<C, T>
    Reflector& Method(const char* name, R (C::*fn)(P)) {
        std::string n = name;
        type_.methods[name] = {name, [fn, n](Component* self, const Value& v) {
                                   auto arg = detail::ConvertArg<P>(v);
                                   if (!arg) {
                                       Log::WarningOnce("arg:" + self->GetType().name + "." + n,
                                                        "method " + n + " of " + self->GetType().name +
                                                            " got an argument it cannot take: " +
                                                            ValueDescription(v));
                                       return;
                                   }
                                   (static_cast<T*>(self)->*fn)(*arg);
                               }};
        return *this;
    }
    // Free-form: a callable taking (T&, const Value&).
    Reflector& MethodFn(const char* name, std::function<void(T&, const Value&)> fn) {
        type_.methods[name] = {name, [fn](Component* self, const Value& v) { fn(*static_cast<T*>(self), v); }};
        return *this;
    }

private:
    TypeInfo& type_;
};

template <class T>
struct HasReflect {
    static constexpr bool value = requires(Reflector<T>& r) { T::Reflect(r); };
};

template <class T>
TypeInfo& MakeComponentType(const char* name, void (*reflect)(Reflector<T>&)) {
    static TypeInfo info;
    info.name = name;
    info.isComponent = true;
    if constexpr (!std::is_same_v<typename T::Super, Component>)
        info.base = &T::Super::StaticType();
    else
        info.base = &Component::StaticType();
    info.hooks = HookProbe<T>::Mask() | (info.base ? info.base->hooks : 0u);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = []() -> void* { return static_cast<Component*>(new T()); };
    }
    if (reflect) {
        Reflector<T> r(info);
        reflect(r);
    }
    return info;
}

template <class T>
TypeInfo& MakeRecordType(const char* name, void (*reflect)(Reflector<T>&)) {
    static TypeInfo info;
    info.name = name;
    info.create = []() -> void* { return new T(); };
    info.destroy = [](void* p) { delete static_cast<T*>(p); };
    if (reflect) {
        Reflector<T> r(info);
        reflect(r);
    }
    return info;
}

}  // namespace engine

#define SKY_DETAIL_CAT2(a, b) a##b
#define SKY_DETAIL_CAT(a, b) SKY_DETAIL_CAT2(a, b)

// Defines Type::StaticType and registers it; the block that follows fills `r`.
#define SKY_DEFINE_COMPONENT(Type)                                                                  \
    static void SKY_DETAIL_CAT(SkyReflect_, Type)(::engine::Reflector<Type> & r);                    \
    ::engine::TypeInfo& Type::StaticType() {                                                        \
        static ::engine::TypeInfo& t = ::engine::MakeComponentType<Type>(#Type, &SKY_DETAIL_CAT(SkyReflect_, Type)); \
        return t;                                                                                   \
    }                                                                                               \
    static ::engine::AutoRegister SKY_DETAIL_CAT(skyRegister_, Type)(&Type::StaticType);            \
    static void SKY_DETAIL_CAT(SkyReflect_, Type)([[maybe_unused]] ::engine::Reflector<Type> & r)

#define SKY_DEFINE_RECORD(Type)                                                                     \
    static void SKY_DETAIL_CAT(SkyReflect_, Type)(::engine::Reflector<Type> & r);                    \
    ::engine::TypeInfo& Type::StaticType() {                                                        \
        static ::engine::TypeInfo& t = ::engine::MakeRecordType<Type>(#Type, &SKY_DETAIL_CAT(SkyReflect_, Type)); \
        return t;                                                                                   \
    }                                                                                               \
    static ::engine::AutoRegister SKY_DETAIL_CAT(skyRegister_, Type)(&Type::StaticType);            \
    static void SKY_DETAIL_CAT(SkyReflect_, Type)([[maybe_unused]] ::engine::Reflector<Type> & r)
