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
// Every field also writes back to JSON, so any field can be read by name (FieldToJson).
//
// This header stays light: it reaches JSON only through the few functions of `js` below,
// so the JSON library is compiled only by the .cpp files that need it (engine/Json.hpp).
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

using Json = nlohmann::json;
class GameObject;

// JSON values through out-of-line calls (Reflect.cpp).
namespace js {
bool IsNull(const Json& j);
bool IsBool(const Json& j);
bool IsNumber(const Json& j);
bool IsInteger(const Json& j);
bool IsArray(const Json& j);
bool IsObject(const Json& j);
// Null when it is no string.
const std::string* String(const Json& j);
size_t Size(const Json& j);
const Json& At(const Json& j, size_t i);
// Null when the key is missing or j is no object.
const Json* Find(const Json& j, const std::string& key);
void ForEachMember(const Json& j, const std::function<void(const std::string&, const Json&)>& fn);
void SetNull(Json& j);
void SetBool(Json& j, bool v);
void SetInteger(Json& j, long long v);
void SetUnsigned(Json& j, unsigned long long v);
void SetNumber(Json& j, double v);
void SetString(Json& j, const std::string& v);
void MakeArray(Json& j);
void MakeObject(Json& j);
// A new null element at the end of an array / the member of an object.
Json& Append(Json& j);
Json& Member(Json& j, const std::string& key);
}  // namespace js

// The state of one file being read: where we are (for reports) and the references to resolve.
struct LoadContext {
    // What a reference names: an object, and the component when the reference names one.
    struct Target {
        GameObject* object = nullptr;
        Component* component = nullptr;
    };
    std::string file;
    // Where in the file the loader is ("components[4].wheel"), kept written out, with the
    // length before each part: a scope is an append and a cut, and a deferred reference
    // keeps one string. The innermost part may be held unwritten (a field's key, whose
    // characters outlive its scope): most fields load without a report or a reference, so
    // theirs is never written.
    struct Path {
        std::string text;  // every part but a held one
        std::vector<uint32_t> marks;
        std::string_view held;
        bool holding = false;
        void Push(std::string_view part) {
            Flush();
            Append(part);
        }
        void Push(const char* prefix, size_t index) {
            Flush();
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
            *end++ = ']';
            marks.push_back(static_cast<uint32_t>(text.size()));
            if (!text.empty() && prefix[0] != '[') text += '.';
            text += prefix;
            text.append(digits, end);
        }
        // A part whose characters stay until it is popped.
        void Hold(std::string_view part) {
            Flush();
            held = part;
            holding = true;
        }
        void Pop() {
            if (holding) {
                holding = false;
                return;
            }
            text.resize(marks.back());
            marks.pop_back();
        }
        size_t size() const { return marks.size() + holding; }
        bool empty() const { return marks.empty() && !holding; }
        // The whole place written out.
        std::string Text() const {
            if (!holding) return text;
            std::string whole = text;
            Join(whole, held);
            return whole;
        }
        // Only the written form: a deferred reference puts back where it was met.
        void Set(const std::string& where) {
            text = where;
            marks.assign(1, 0);
            holding = false;
        }

    private:
        void Flush() {
            if (!holding) return;
            holding = false;
            Append(held);
        }
        void Append(std::string_view part) {
            marks.push_back(static_cast<uint32_t>(text.size()));
            Join(text, part);
        }
        static void Join(std::string& to, std::string_view part) {
            if (!to.empty() && (part.empty() || part[0] != '[')) to += '.';
            to += part;
        }
    };
    Path path;
    // Run once every object of the file exists.
    std::vector<std::function<void()>> deferred;
    // Resolves an id or a path of names to an object of this file (and its component, for a component id).
    std::function<Target(const std::string&)> findObject;
    // Whether a template is being built around this file (a reference to it would spawn its own holder).
    std::function<bool(const std::string&)> building;

    std::string Where() const;
    // Reported once per file and path; the default stands.
    void Report(const std::string& message);
    struct Scope {
        LoadContext& ctx;
        Scope(LoadContext& c, std::string_view part) : ctx(c) { ctx.path.Push(part); }
        // "prefix" and "[index]": no string is made for the part.
        Scope(LoadContext& c, const char* prefix, size_t index) : ctx(c) { ctx.path.Push(prefix, index); }
        // A part whose characters outlive the scope (a key of the parsed file or of its compiled
        // form): held, and written out only when something asks where the loader is.
        enum Lasting { kLasting };
        Scope(LoadContext& c, Lasting, std::string_view part) : ctx(c) { ctx.path.Hold(part); }
        ~Scope() { ctx.path.Pop(); }
    };
};

// Writing fields back to JSON: how an object is named in a reference.
struct WriteContext {
    // Empty: the object's path of names from its root ("Root/Child").
    std::function<std::string(const GameObject*)> refName;
    std::string RefName(const GameObject* go) const;
};

const char* FieldKindName(FieldKind kind);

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

// Reads and writes one value of type T. Specialised per kind below; each has a kKind.
template <class T, class Enable = void>
struct FieldCodec;

template <class T>
void ReadField(T& out, const Json& j, LoadContext& ctx) {
    FieldCodec<T>::Read(out, j, ctx);
}
template <class T>
void WriteField(const T& value, Json& out, const WriteContext& ctx) {
    FieldCodec<T>::Write(value, out, ctx);
}
// A codec whose `Copy(out, in)` does what reading back `in` written does, or returns false
// leaving `out` as it was (then only the JSON round trip gives the same reports and value).
template <class T>
concept CopiesDirectly = requires(T& out, const T& in) {
    { FieldCodec<T>::Copy(out, in) } -> std::same_as<bool>;
};

std::string JsonTypeName(const Json& j);

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind kKind = FieldKind::Bool;
    static void Read(bool& out, const Json& j, LoadContext& ctx);
    static void Write(bool v, Json& out, const WriteContext&) { js::SetBool(out, v); }
    static bool Copy(bool& out, bool in) {
        out = in;
        return true;
    }
};

// Numbers checked into the field's range: a whole number for integers, finite for floats.
bool JsonToInteger(const Json& j, long long& out, LoadContext& ctx);
bool JsonToFloat(const Json& j, double& out, double limit, LoadContext& ctx);
void ReportOutOfRange(LoadContext& ctx, long long lo, unsigned long long hi);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr FieldKind kKind = std::is_integral_v<T> ? FieldKind::Integer : FieldKind::Number;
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
    static void Write(T v, Json& out, const WriteContext&) {
        if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>)
            js::SetUnsigned(out, v);
        else if constexpr (std::is_integral_v<T>)
            js::SetInteger(out, v);
        else
            js::SetNumber(out, static_cast<double>(v));
    }
    // Integers come back as written, but for an unsigned one over the signed range (reported);
    // floats and doubles when finite (a NaN or an infinity is reported and left out).
    static bool Copy(T& out, T in) {
        if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_unsigned_v<T>)
                if (!std::in_range<long long>(in)) return false;
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            if (!std::isfinite(in)) return false;
        } else {
            return false;  // wider than the double it is written as
        }
        out = in;
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind kKind = FieldKind::String;
    static void Read(std::string& out, const Json& j, LoadContext& ctx);
    static void Write(const std::string& v, Json& out, const WriteContext&) { js::SetString(out, v); }
    static bool Copy(std::string& out, const std::string& in) {
        out = in;
        return true;
    }
};

bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* keys);
void WriteFloats(Json& out, const float* v, size_t count);

template <>
struct FieldCodec<Vector2> {
    static constexpr FieldKind kKind = FieldKind::Vector2;
    static void Read(Vector2& out, const Json& j, LoadContext& ctx);
    static void Write(const Vector2& v, Json& out, const WriteContext&);
    static bool Copy(Vector2& out, const Vector2& in);
};
template <>
struct FieldCodec<Vector3> {
    static constexpr FieldKind kKind = FieldKind::Vector3;
    static void Read(Vector3& out, const Json& j, LoadContext& ctx);
    static void Write(const Vector3& v, Json& out, const WriteContext&);
    static bool Copy(Vector3& out, const Vector3& in);
};
template <>
struct FieldCodec<Vector4> {
    static constexpr FieldKind kKind = FieldKind::Vector4;
    static void Read(Vector4& out, const Json& j, LoadContext& ctx);
    static void Write(const Vector4& v, Json& out, const WriteContext&);
    static bool Copy(Vector4& out, const Vector4& in);
};
template <>
struct FieldCodec<Quaternion> {
    static constexpr FieldKind kKind = FieldKind::Rotation;
    // [x, y, z] Euler degrees, {"euler": [...]}, or {"x","y","z","w"}. Written as {"x","y","z","w"}.
    static void Read(Quaternion& out, const Json& j, LoadContext& ctx);
    static void Write(const Quaternion& v, Json& out, const WriteContext&);
    // Only a unit rotation: the read scales any other, or refuses one of zero length.
    static bool Copy(Quaternion& out, const Quaternion& in);
};
template <>
struct FieldCodec<Color> {
    static constexpr FieldKind kKind = FieldKind::Color;
    // [r, g, b(, a)] in 0..1, or "#RRGGBB" / "#RRGGBBAA". Written as [r, g, b, a].
    static void Read(Color& out, const Json& j, LoadContext& ctx);
    static void Write(const Color& v, Json& out, const WriteContext&);
    static bool Copy(Color& out, const Color& in);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kKind = FieldKind::Enumeration;
    static void Read(E& out, const Json& j, LoadContext& ctx) {
        if (const std::string* s = js::String(j)) {
            if (!EnumFromString(*s, out)) ctx.Report("unknown name " + *s);
        } else if (js::IsInteger(j)) {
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
    static void Write(E v, Json& out, const WriteContext&) {
        for (auto& [n, e] : EnumNames<E>::Table())
            if (e == v) return js::SetString(out, n);
        js::SetInteger(out, static_cast<long long>(v));
    }
    // The value of the name it is written as; an unnamed value only when no names are registered.
    static bool Copy(E& out, E in) {
        auto& table = EnumNames<E>::Table();
        for (auto& [n, e] : table)
            if (e == in) {
                for (auto& [n2, e2] : table)
                    if (n2 == n) {
                        out = e2;
                        return true;
                    }
            }
        const long long v = static_cast<long long>(in);
        if (!table.empty() || !std::in_range<std::underlying_type_t<E>>(v)) return false;
        out = static_cast<E>(v);
        return true;
    }
};

// Lists of any field type; std::vector<bool> has no element references and is not one.
template <class T>
struct FieldCodec<std::vector<T>, std::enable_if_t<!std::is_same_v<T, bool>>> {
    static constexpr FieldKind kKind = FieldKind::List;
    static void Read(std::vector<T>& out, const Json& j, LoadContext& ctx) {
        if (!js::IsArray(j)) {
            ctx.Report("expected a list, found " + JsonTypeName(j));
            return;
        }
        // Sized first, so references resolve into the final storage.
        const size_t n = js::Size(j);
        out.assign(n, T{});
        for (size_t i = 0; i < n; ++i) {
            LoadContext::Scope s(ctx, "[", i);
            FieldCodec<T>::Read(out[i], js::At(j, i), ctx);
        }
    }
    static void Write(const std::vector<T>& v, Json& out, const WriteContext& ctx) {
        js::MakeArray(out);
        for (const T& e : v) FieldCodec<T>::Write(e, js::Append(out), ctx);
    }
    // Each element read into a new one, as Read does.
    static bool Copy(std::vector<T>& out, const std::vector<T>& in)
        requires CopiesDirectly<T>
    {
        std::vector<T> made(in.size(), T{});
        for (size_t i = 0; i < in.size(); ++i)
            if (!FieldCodec<T>::Copy(made[i], in[i])) return false;
        out = std::move(made);
        return true;
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static constexpr FieldKind kKind = FieldKind::List;
    static void Read(std::array<T, N>& out, const Json& j, LoadContext& ctx) {
        if (!js::IsArray(j) || js::Size(j) > N) {
            ctx.Report("expected a list of at most " + std::to_string(N));
            return;
        }
        for (size_t i = 0; i < js::Size(j); ++i) {
            LoadContext::Scope s(ctx, "[", i);
            FieldCodec<T>::Read(out[i], js::At(j, i), ctx);
        }
    }
    static void Write(const std::array<T, N>& v, Json& out, const WriteContext& ctx) {
        js::MakeArray(out);
        for (const T& e : v) FieldCodec<T>::Write(e, js::Append(out), ctx);
    }
    // Each element read over the one there, as Read does.
    static bool Copy(std::array<T, N>& out, const std::array<T, N>& in)
        requires CopiesDirectly<T> && std::copyable<T>
    {
        std::array<T, N> made = out;
        for (size_t i = 0; i < N; ++i)
            if (!FieldCodec<T>::Copy(made[i], in[i])) return false;
        out = std::move(made);
        return true;
    }
};

template <class K, class V>
struct FieldCodec<std::map<K, V>, std::enable_if_t<std::is_same_v<K, std::string>>> {
    static constexpr FieldKind kKind = FieldKind::Map;
    static void Read(std::map<K, V>& out, const Json& j, LoadContext& ctx) {
        if (!js::IsObject(j)) {
            ctx.Report("expected an object, found " + JsonTypeName(j));
            return;
        }
        js::ForEachMember(j, [&](const std::string& k, const Json& v) {
            LoadContext::Scope s(ctx, k);
            FieldCodec<V>::Read(out[k], v, ctx);
        });
    }
    static void Write(const std::map<K, V>& v, Json& out, const WriteContext& ctx) {
        js::MakeObject(out);
        for (auto& [k, e] : v) FieldCodec<V>::Write(e, js::Member(out, k), ctx);
    }
    // Each entry read over the one of its key (made if missing), as Read does; others stay.
    static bool Copy(std::map<K, V>& out, const std::map<K, V>& in)
        requires CopiesDirectly<V> && std::copyable<V>
    {
        std::map<K, V> made = out;
        for (auto& [k, e] : in)
            if (!FieldCodec<V>::Copy(made[k], e)) return false;
        out = std::move(made);
        return true;
    }
};

// Object and component references, within the same file:
//   "@id-or-path" or {"ref": "id-or-path"}, where a path is names from a root ("Root/Child");
//   a component: the id of a component node, or "@path#Type" / "@path#Type[n]" (the n-th
//   component of that type on the object, counted from 0).
// The text is read at once (a wrong shape is reported there); the look-up waits until every
// object of the file exists.
struct RefText {
    bool isNull = false;
    std::string text;
};
bool ReadRefText(const Json& j, LoadContext& ctx, RefText& out);
// The object (and component, when the reference names one) of a reference; reported when broken.
LoadContext::Target ResolveRef(const RefText& ref, LoadContext& ctx);
Component* FindComponentOn(GameObject* go, const TypeInfo& type);
// "Type" or "Type[n]": the type name and, when given, the index. False when the index is malformed.
bool ParseTypeIndex(const std::string& text, std::string& type, std::optional<size_t>& index);
// The n-th component (from 0) of the type or a type derived from it; `count` tells how many there are.
Component* NthComponent(const GameObject* go, const TypeInfo& type, size_t n, size_t& count);
// "@path" or "@path#Type[n]" for writing; "#Type" alone when the component is the first of `slotType`.
void WriteRef(const GameObject* go, const Component* c, const TypeInfo* slotType, Json& out, const WriteContext& ctx);

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr FieldKind kKind = FieldKind::Reference;
    static void Read(Ref<T>& out, const Json& j, LoadContext& ctx) {
        RefText ref;
        if (!ReadRefText(j, ctx, ref)) return;
        if (ref.isNull) {
            out = nullptr;
            return;
        }
        Ref<T>* slot = &out;
        ctx.deferred.push_back([slot, ref, where = ctx.path.Text(), &ctx]() {
            auto saved = std::move(ctx.path);
            ctx.path.Set(where);
            Resolve(*slot, ResolveRef(ref, ctx), ctx);
            ctx.path = std::move(saved);
        });
    }
    static void Resolve(Ref<T>& slot, LoadContext::Target t, LoadContext& ctx) {
        if (!t.object) return;
        if constexpr (std::is_same_v<T, GameObject>) {
            slot = t.object;
        } else {
            T* c = nullptr;
            if (t.component) {
                if constexpr (EngineTyped<T>)
                    c = t.component->GetType().IsA(T::StaticType()) ? static_cast<T*>(t.component) : nullptr;
                else
                    c = dynamic_cast<T*>(t.component);
            } else {
                c = t.object->template GetComponent<T>();
            }
            if (!c) return ctx.Report("the referenced object has no component of the wanted type");
            slot = c;
        }
    }
    static void Write(const Ref<T>& v, Json& out, const WriteContext& ctx) {
        T* p = v.get();
        if (!p) return js::SetNull(out);
        if constexpr (std::is_same_v<T, GameObject>) {
            WriteRef(p, nullptr, nullptr, out, ctx);
        } else {
            const Component* c = nullptr;
            if constexpr (std::is_base_of_v<Component, T>)
                c = p;
            else
                c = dynamic_cast<const Component*>(p);
            const TypeInfo* slotType = nullptr;
            if constexpr (EngineTyped<T>) slotType = &T::StaticType();
            if (!c) return js::SetNull(out);
            WriteRef(c->gameObject(), c, slotType, out, ctx);
        }
    }
};

// Persistent listeners: [{"target": ref, "component": "Type", "method": "Name", "arg": value}].
void ReadPersistentCalls(std::vector<PersistentCall>& out, const Json& j, LoadContext& ctx);
void WritePersistentCalls(const std::vector<PersistentCall>& calls, Json& out, const WriteContext& ctx);

template <class... Args>
struct FieldCodec<Event<Args...>> {
    static constexpr FieldKind kKind = FieldKind::Listeners;
    static void Read(Event<Args...>& out, const Json& j, LoadContext& ctx) {
        ReadPersistentCalls(out.persistentCalls(), j, ctx);
    }
    static void Write(const Event<Args...>& v, Json& out, const WriteContext& ctx) {
        WritePersistentCalls(const_cast<Event<Args...>&>(v).persistentCalls(), out, ctx);
    }
};

// Records (plain structs with SKY_RECORD) read as JSON objects of their fields.
void ReadRecordFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx);
// Every registered field of the type (bases first) into a JSON object.
void WriteFields(const TypeInfo& type, const void* self, Json& out, const WriteContext& ctx);
// What ReadRecordFields does with WriteFields' object of `from`, field by field without the JSON;
// false (`self` partly set) when a field needs the JSON way.
bool CopyRecordFields(const TypeInfo& type, void* self, const void* from);
// The keys of WriteFields' object in their (sorted) order: the field whose value is kept there
// (the last written of a name) and the one a read by name loads (TypeInfo::FindField).
struct WrittenField {
    std::string_view name;
    const FieldInfo* writer = nullptr;
    const FieldInfo* loader = nullptr;
};
std::vector<WrittenField> WrittenFieldsOf(const TypeInfo& type);
// One field by name; false when the type has no such field.
bool FieldToJson(const TypeInfo& type, const void* self, const std::string& name, Json& out,
                 const WriteContext& ctx = {});

template <class T>
struct FieldCodec<T, std::enable_if_t<EngineTyped<T> && !std::is_base_of_v<Component, T>>> {
    static constexpr FieldKind kKind = FieldKind::Record;
    static void Read(T& out, const Json& j, LoadContext& ctx) { ReadRecordFields(T::StaticType(), &out, j, ctx); }
    static void Write(const T& v, Json& out, const WriteContext& ctx) { WriteFields(T::StaticType(), &v, out, ctx); }
    // Set over a copy, so a field that needs the JSON way leaves `out` as it was.
    static bool Copy(T& out, const T& in)
        requires std::copyable<T>
    {
        T made = out;
        if (!CopyRecordFields(T::StaticType(), &made, &in)) return false;
        out = std::move(made);
        return true;
    }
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
    static constexpr FieldKind kKind = FieldKind::Asset;
    static void Read(AssetRef<T>& out, const Json& j, LoadContext& ctx) {
        if (js::IsNull(j)) {
            out = {};
            return;
        }
        const std::string* s = js::String(j);
        if (!s) {
            ctx.Report("expected an asset name, found " + JsonTypeName(j));
            return;
        }
        out.name = *s;
        out.asset = static_cast<const T*>(LoadDataAssetRaw(out.name, T::StaticType()));
        if (!out.asset) ctx.Report("missing data asset " + out.name);
    }
    static void Write(const AssetRef<T>& v, Json& out, const WriteContext&) {
        if (v.name.empty()) return js::SetNull(out);
        js::SetString(out, v.name);
    }
};

// A template named in data; instantiate it by name through Assets.
struct TemplateRef {
    std::string name;
    bool IsSet() const { return !name.empty(); }
};
template <>
struct FieldCodec<TemplateRef> {
    static constexpr FieldKind kKind = FieldKind::Template;
    static void Read(TemplateRef& out, const Json& j, LoadContext& ctx);
    static void Write(const TemplateRef& v, Json& out, const WriteContext&);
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
        type_.fields.push_back({name, FieldCodec<F>::kKind,
                                [member](void* self, const Json& j, LoadContext& ctx) {
                                    ReadField(static_cast<T*>(self)->*member, j, ctx);
                                },
                                [member](const void* self, Json& out, const WriteContext& ctx) {
                                    WriteField(static_cast<const T*>(self)->*member, out, ctx);
                                },
                                {}});
        if constexpr (CopiesDirectly<F>)
            type_.fields.back().copy = [member](void* self, const void* from) {
                return FieldCodec<F>::Copy(static_cast<T*>(self)->*member, static_cast<const T*>(from)->*member);
            };
        return *this;
    }

    // A field whose value is taken only when `check` passes (it returns why not, or nothing).
    template <class F, class C>
        requires std::is_base_of_v<C, T>
    Reflector& Field(const char* name, F C::*member, std::string (*check)(const F&)) {
        Field(name, member);
        type_.fields.back().load = [member, check](void* self, const Json& j, LoadContext& ctx) {
            F v = static_cast<T*>(self)->*member;
            ReadField(v, j, ctx);
            if (std::string why = check(v); !why.empty()) return ctx.Report(why);
            static_cast<T*>(self)->*member = std::move(v);
        };
        if constexpr (CopiesDirectly<F>)
            type_.fields.back().copy = [member, check](void* self, const void* from) {
                F v = static_cast<T*>(self)->*member;
                if (!FieldCodec<F>::Copy(v, static_cast<const T*>(from)->*member) || !check(v).empty()) return false;
                static_cast<T*>(self)->*member = std::move(v);
                return true;
            };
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
