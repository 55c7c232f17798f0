/*
 * Moves the fields of reflected C++ objects to JSON and back, driven by the FieldInfo entries of
 * their TypeInfo. ReadRecordFields walks the JSON keys and WriteFields walks the type's fields,
 * both handing values to per-field functions such as the codecs here, while CopyRecordFields tries
 * a direct copy that skips JSON. Bad input goes to LoadContext::Report, which adds the file and
 * the current path; the codecs then leave the old value in place and loading goes on. References
 * take two steps: ReadRefText parses the text, and ResolveRef looks the object up, for listeners
 * only once ctx.deferred is run.
 */
#include "engine/Reflect.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Transform.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace js {
bool IsNull(const Json& j) { return j.is_null(); }
bool IsBool(const Json& j) { return j.is_boolean(); }
bool IsNumber(const Json& j) { return j.is_number(); }
bool IsInteger(const Json& j) { return j.is_number_integer(); }
bool IsArray(const Json& j) { return j.is_array(); }
bool IsObject(const Json& j) { return j.is_object(); }
// Null for anything but a string. The pointer aims into j itself, so it lasts only while j lives
// and is not assigned to.
const std::string* String(const Json& j) { return j.is_string() ? &j.get_ref<const std::string&>() : nullptr; }
// Zero for scalars and null, so a loop up to Size needs no type check first.
size_t Size(const Json& j) { return j.is_array() || j.is_object() ? j.size() : 0; }
// Not bounds-checked: j must be an array and i below Size(j). Size also counts an object's
// members, but an object cannot be read by position.
const Json& At(const Json& j, size_t i) { return j[i]; }
const Json* Find(const Json& j, const std::string& key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
void ForEachMember(const Json& j, const std::function<void(const std::string&, const Json&)>& fn) {
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) fn(it.key(), it.value());
}
void SetNull(Json& j) { j = nullptr; }
void SetBool(Json& j, bool v) { j = v; }
void SetInteger(Json& j, long long v) { j = v; }
void SetUnsigned(Json& j, unsigned long long v) { j = v; }
void SetNumber(Json& j, double v) { j = v; }
void SetString(Json& j, const std::string& v) { j = v; }
void MakeArray(Json& j) { j = Json::array(); }
void MakeObject(Json& j) { j = Json::object(); }
// Anything that is not yet an array is replaced by an empty one, losing its value. The new element
// starts as null, and the reference to it is good only until the next Append on the same array,
// which may move the elements.
Json& Append(Json& j) {
    if (!j.is_array()) j = Json::array();
    j.push_back(nullptr);
    return j.back();
}
// Like Append, turns a non-object into an empty object first. A missing key is added with a null
// value, so calling this only to look changes the document; Find does not.
Json& Member(Json& j, const std::string& key) {
    if (!j.is_object()) j = Json::object();
    return j[key];
}
}  // namespace js

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Integer: return "integer";
        case FieldKind::Number: return "number";
        case FieldKind::String: return "string";
        case FieldKind::Vector2: return "vector2";
        case FieldKind::Vector3: return "vector3";
        case FieldKind::Vector4: return "vector4";
        case FieldKind::Rotation: return "rotation";
        case FieldKind::Color: return "colour";
        case FieldKind::Enumeration: return "enumeration";
        case FieldKind::List: return "list";
        case FieldKind::Map: return "map";
        case FieldKind::Record: return "record";
        case FieldKind::Reference: return "reference";
        case FieldKind::Listeners: return "listeners";
        case FieldKind::Asset: return "asset";
        case FieldKind::Template: return "template";
        case FieldKind::Curve: return "curve";
        case FieldKind::ClipEvent: return "clip event";
    }
    // Reached only by a value that has no case above. The switch has no default, so compilers can
    // warn when a new kind is not listed.
    return "?";
}

// The refName hook decides when it is set. Otherwise the path is built from the object up to its
// root, each parent put in front: Hand under Arm under Robot gives "Hand", "Arm/Hand", then
// "Robot/Arm/Hand". A null object gives an empty string.
std::string WriteContext::RefName(const GameObject* go) const {
    if (refName) return refName(go);
    std::string path;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        path = t->gameObject()->name + (path.empty() ? "" : "/") + path;
    return path;
}

// Whole numbers count too, zero as false and anything else as true. A number stored as floating
// point, such as 1.0, is refused and leaves `out` as it was.
void FieldCodec<bool>::Read(bool& out, const Json& j, LoadContext& ctx) {
    if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer())
        out = j.get<long long>() != 0;
    else
        ctx.Report("expected a bool, found " + JsonTypeName(j));
}

void FieldCodec<std::string>::Read(std::string& out, const Json& j, LoadContext& ctx) {
    if (j.is_string())
        out = j.get<std::string>();
    else
        ctx.Report("expected a string, found " + JsonTypeName(j));
}

std::string LoadContext::Where() const { return path.Text(); }

void LoadContext::Report(const std::string& message) {
    std::string where = Where();
    // The key holds the file and the place but not the message, so two different problems at one
    // place share a key.
    Log::WarningOnce("load:" + file + ":" + where, file + ": " + (where.empty() ? "" : where + ": ") + message);
}

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

// Writes `out` only on success. Whole numbers written as floating point are accepted: 3.0 gives 3,
// while 3.5 is reported.
bool JsonToInteger(const Json& j, long long& out, LoadContext& ctx) {
    // Must come before the signed test, because is_number_integer is true for unsigned values as
    // well. Without it 9223372036854775808, one above the largest long long, would wrap to a
    // negative number instead of being reported.
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            ctx.Report("number out of range");
            return false;
        }
        out = static_cast<long long>(u);
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<long long>();
        return true;
    }
    if (!j.is_number()) {
        ctx.Report("expected a number, found " + JsonTypeName(j));
        return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) {
        ctx.Report("expected a whole number");
        return false;
    }
    // 2^63 itself does not fit; every double below it does.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
        ctx.Report("number out of range");
        return false;
    }
    out = static_cast<long long>(d);
    return true;
}

// `limit` is the largest magnitude allowed, itself included. Callers that narrow the result to
// float pass the largest float, which keeps their cast defined. `out` is written only on success.
bool JsonToFloat(const Json& j, double& out, double limit, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Report("expected a number, found " + JsonTypeName(j));
        return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        ctx.Report("number out of range");
        return false;
    }
    out = d;
    return true;
}

// The upper bound is unsigned so that the limits of unsigned 64-bit fields can be printed too.
void ReportOutOfRange(LoadContext& ctx, long long lo, unsigned long long hi) {
    ctx.Report("number out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
}

// A float from JSON without an undefined conversion: false when it is no finite float.
static bool FloatOf(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Takes a list of minCount to maxCount numbers, or an object with one-letter keys, where the
// position of a letter in `keys` is its index in `out`. `out` must hold maxCount floats and one
// for each letter. A failure part-way leaves earlier entries written, so the codecs read into a
// local array and assign only on success.
bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* keys) {
    if (j.is_array()) {
        if (j.size() < minCount || j.size() > maxCount) return false;
        for (size_t i = 0; i < j.size(); ++i)
            if (!FloatOf(j[i], out[i])) return false;
        return true;
    }
    // One known key is enough, other keys are ignored, and entries without a key stay untouched.
    // Callers therefore fill `out` beforehand: {"y": 5} read over (1, 2, 3) gives (1, 5, 3). An
    // object with none of the keys is refused.
    if (j.is_object()) {
        size_t found = 0;
        for (size_t i = 0; keys[i]; ++i) {
            auto it = j.find(std::string(1, keys[i]));
            if (it == j.end()) continue;
            if (!FloatOf(*it, out[i])) return false;
            found++;
        }
        return found >= minCount || found > 0;
    }
    return false;
}

void WriteFloats(Json& out, const float* v, size_t count) {
    // Made directly, not from initializer lists (their checks and copies are most of the cost).
    out = Json(Json::value_t::array);
    auto& list = out.get_ref<Json::array_t&>();
    list.reserve(count);
    // Widening a float to double is exact, so narrowing it again in FloatOf gives back the same
    // finite float.
    for (size_t i = 0; i < count; ++i) list.emplace_back(static_cast<double>(v[i]));
}

// Passing &v.x relies on the components lying next to each other in memory, in x, y, z, w order.
void FieldCodec<Vector2>::Write(const Vector2& v, Json& out, const WriteContext&) { WriteFloats(out, &v.x, 2); }
void FieldCodec<Vector3>::Write(const Vector3& v, Json& out, const WriteContext&) { WriteFloats(out, &v.x, 3); }
void FieldCodec<Vector4>::Write(const Vector4& v, Json& out, const WriteContext&) { WriteFloats(out, &v.x, 4); }
// Written with named keys, which Read looks up one by one, so the order in which the quaternion
// type stores or takes its components does not matter to the file.
void FieldCodec<Quaternion>::Write(const Quaternion& q, Json& out, const WriteContext&) {
    out = Json(Json::value_t::object);
    auto& o = out.get_ref<Json::object_t&>();
    o.emplace("x", static_cast<double>(q.x));
    o.emplace("y", static_cast<double>(q.y));
    o.emplace("z", static_cast<double>(q.z));
    o.emplace("w", static_cast<double>(q.w));
}
void FieldCodec<Color>::Write(const Color& c, Json& out, const WriteContext&) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    WriteFloats(out, v, 4);
}

// A float comes back from WriteFloats' number when it is finite.
static bool AllFinite(std::initializer_list<float> v) {
    for (float f : v)
        if (!std::isfinite(f)) return false;
    return true;
}

// Each Copy here must end with the value a Write and a Read would give, or return false with `out`
// untouched. NaN and infinities are refused because FloatOf would refuse them as well.
bool FieldCodec<Vector2>::Copy(Vector2& out, const Vector2& in) {
    if (!AllFinite({in.x, in.y})) return false;
    out = in;
    return true;
}
bool FieldCodec<Vector3>::Copy(Vector3& out, const Vector3& in) {
    if (!AllFinite({in.x, in.y, in.z})) return false;
    out = in;
    return true;
}
bool FieldCodec<Vector4>::Copy(Vector4& out, const Vector4& in) {
    if (!AllFinite({in.x, in.y, in.z, in.w})) return false;
    out = in;
    return true;
}
bool FieldCodec<Color>::Copy(Color& out, const Color& in) {
    if (!AllFinite({in.r, in.g, in.b, in.a})) return false;
    out = in;
    return true;
}
bool FieldCodec<Quaternion>::Copy(Quaternion& out, const Quaternion& in) {
    if (!AllFinite({in.x, in.y, in.z, in.w})) return false;
    // The test Read makes: a rotation it would scale or refuse takes the JSON way.
    float len = glm::length(in);
    // The negated comparison also catches a NaN length. A length that overflows to infinity fails
    // the second test.
    if (!(len > 1e-6f) || std::fabs(len - 1.f) > 1e-6f) return false;
    out = in;
    return true;
}

void FieldCodec<Vector2>::Read(Vector2& out, const Json& j, LoadContext& ctx) {
    // Starting from the current value lets an object name only the components it changes; the list
    // form replaces them all.
    float v[2] = {out.x, out.y};
    if (!ReadFloats(j, v, 2, 2, "xy")) return ctx.Report("expected [x, y], found " + JsonTypeName(j));
    out = {v[0], v[1]};
}

void FieldCodec<Vector3>::Read(Vector3& out, const Json& j, LoadContext& ctx) {
    float v[3] = {out.x, out.y, out.z};
    if (!ReadFloats(j, v, 3, 3, "xyz")) return ctx.Report("expected [x, y, z], found " + JsonTypeName(j));
    out = {v[0], v[1], v[2]};
}

void FieldCodec<Vector4>::Read(Vector4& out, const Json& j, LoadContext& ctx) {
    float v[4] = {out.x, out.y, out.z, out.w};
    if (!ReadFloats(j, v, 4, 4, "xyzw")) return ctx.Report("expected [x, y, z, w], found " + JsonTypeName(j));
    out = {v[0], v[1], v[2], v[3]};
}

// Takes three forms: an object with "euler", a list of three Euler angles, or x, y, z, w as a list
// or an object. The number of elements alone tells the two lists apart.
void FieldCodec<Quaternion>::Read(Quaternion& out, const Json& j, LoadContext& ctx) {
    if (j.is_object() && j.contains("euler")) {
        // Angles left out of an object under "euler" read as zero, not as the current rotation's
        // angles.
        float e[3] = {0, 0, 0};
        if (!ReadFloats(j["euler"], e, 3, 3, "xyz")) return ctx.Report("expected euler [x, y, z]");
        out = Euler(e[0], e[1], e[2]);
        return;
    }
    if (j.is_array() && j.size() == 3) {
        float e[3];
        if (!ReadFloats(j, e, 3, 3, "xyz")) return ctx.Report("expected Euler angles [x, y, z]");
        out = Euler(e[0], e[1], e[2]);
        return;
    }
    // Missing keys come from the identity, not from `out`. {"y": 1} becomes (0, 1, 0, 1) with
    // length about 1.414, which the scaling below turns into (0, 0.707, 0, 0.707), a quarter turn
    // about y.
    float q[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, q, 4, 4, "xyzw")) return ctx.Report("expected a rotation, found " + JsonTypeName(j));
    // The constructor takes w first, while the list and the key string have it last.
    Quaternion r(q[3], q[0], q[1], q[2]);
    float len = glm::length(r);
    if (!(len > 1e-6f)) return ctx.Report("a rotation of zero length");
    // A rotation written by WriteField is already unit length: keep it bit for bit.
    out = std::fabs(len - 1.f) > 1e-6f ? r / len : r;
}

// Both letter cases are accepted; -1 marks a character that is no hex digit.
static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void FieldCodec<Color>::Read(Color& out, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            // Each round reads the two digits after position i, which skips the '#'. "#FF8000"
            // gives 255, 128 and 0, so 1, about 0.502 and 0, and alpha keeps its 1. Nine
            // characters add a fourth round for alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
                if (hi < 0 || lo < 0) return ctx.Report("bad colour " + s);
                ch[i / 2] = (hi * 16 + lo) / 255.f;
            }
            out = {ch[0], ch[1], ch[2], ch[3]};
            return;
        }
        return ctx.Report("bad colour " + s);
    }
    // Alpha starts at 1 rather than at the old value, so a colour given without alpha becomes
    // opaque. Red, green and blue missing from an object keep what they had.
    float c[4] = {out.r, out.g, out.b, 1.f};
    if (!ReadFloats(j, c, 3, 4, "rgba")) return ctx.Report("expected a colour, found " + JsonTypeName(j));
    out = {c[0], c[1], c[2], c[3]};
}

// Only parses; no object is looked up, so the target need not exist yet. Null is a valid reference
// to nothing and returns true with isNull set, unlike unusable input, which is reported and
// returns false.
bool ReadRefText(const Json& j, LoadContext& ctx, RefText& out) {
    out = {};
    if (j.is_null()) {
        out.isNull = true;
        return true;
    }
    // The '@' is required in the string form and dropped from the text. The object form keeps its
    // text unchanged.
    if (j.is_string() && !j.get_ref<const std::string&>().empty() && j.get_ref<const std::string&>()[0] == '@') {
        out.text = j.get_ref<const std::string&>().substr(1);
        return true;
    }
    if (j.is_object()) {
        auto it = j.find("ref");
        if (it != j.end() && it->is_string()) {
            out.text = it->get<std::string>();
            return true;
        }
    }
    ctx.Report("expected a reference {\"ref\": ...} or \"@name\", found " + JsonTypeName(j));
    return false;
}

// Returns an empty target for a null reference, silently, and for a broken one after a report.
// "Arm/Hand#Light[2]" asks findObject for "Arm/Hand" and then takes the third Light on it; without
// a '#' only the object is looked up here.
LoadContext::Target ResolveRef(const RefText& ref, LoadContext& ctx) {
    if (ref.isNull) return {};
    std::string base = ref.text;
    std::string typeName;
    std::optional<size_t> index;
    bool byType = false;
    // Searches from the end, so an earlier '#' stays part of the object's name.
    if (auto hash = base.rfind('#'); hash != std::string::npos) {
        byType = true;
        if (!ParseTypeIndex(base.substr(hash + 1), typeName, index)) {
            ctx.Report("bad component index in " + ref.text + " (expected #Type[n])");
            return {};
        }
        base.resize(hash);
    }
    LoadContext::Target t = ctx.findObject ? ctx.findObject(base) : LoadContext::Target{};
    if (!t.object) {
        ctx.Report("broken reference " + ref.text);
        return {};
    }
    if (byType) {
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent) {
            ctx.Report("unknown component type " + typeName + " in " + ref.text);
            return {};
        }
        size_t count = 0;
        // No index means the first match. `count` comes back as the number of matches on the
        // object, for the message below.
        t.component = NthComponent(t.object, *type, index.value_or(0), count);
        if (!t.component) {
            ctx.Report("broken reference " + ref.text + ": " + t.object->name + " has " + std::to_string(count) + " " +
                       typeName);
            return {};
        }
    }
    return t;
}

// "Light" gives the type and no index, "Light[12]" gives index 12. `type` is set even when the
// index is malformed and the result is false.
bool ParseTypeIndex(const std::string& text, std::string& type, std::optional<size_t>& index) {
    index.reset();
    auto open = text.find('[');
    type = text.substr(0, open);
    if (open == std::string::npos) return true;
    std::string digits = text.substr(open + 1);
    // The text still holds the closing bracket, so two to seven characters mean one to six digits.
    // That bound keeps std::stoul from throwing on an empty or overflowing number.
    bool ok = digits.size() >= 2 && digits.size() <= 7 && digits.back() == ']';
    if (ok) digits.pop_back();
    for (char ch : digits) ok = ok && ch >= '0' && ch <= '9';
    if (ok) index = std::stoul(digits);
    return ok;
}

// Counts components of `type` or a type derived from it, leaving out those being destroyed. The
// loop does not stop at a match, because `count` must end as the total. `go` must not be null.
Component* NthComponent(const GameObject* go, const TypeInfo& type, size_t n, size_t& count) {
    count = 0;
    Component* found = nullptr;
    for (auto& c : go->components())
        if (!c->IsDestroying() && c->GetType().IsA(type) && count++ == n) found = c.get();
    return found;
}

// Writes "@name", adding "#Type[n]" when the object alone would not single out `c` for its slot.
// With two Lights on Door and a Light slot, the first is written "@Door" and the second
// "@Door#Light[1]". Without a slotType the type is always added. `go` may be null only when `c` is
// null too.
void WriteRef(const GameObject* go, const Component* c, const TypeInfo* slotType, Json& out, const WriteContext& ctx) {
    std::string s = "@" + ctx.RefName(go);
    if (c) {
        const TypeInfo& type = c->GetType();
        const Component* firstOfSlot = nullptr;
        size_t index = 0, seen = 0;
        for (auto& other : go->components()) {
            if (!firstOfSlot && slotType && other->GetType().IsA(*slotType)) firstOfSlot = other.get();
            // Taken before `seen` grows, so the index counts only the matches ahead of `c`. An
            // index of 0 is left out of the text, and ResolveRef reads a missing index as 0.
            if (other.get() == c) index = seen;
            if (other->GetType().IsA(type)) seen++;
        }
        if (firstOfSlot != c) s += "#" + type.name + (index ? "[" + std::to_string(index) + "]" : "");
    }
    out = s;
}

Component* FindComponentOn(GameObject* go, const TypeInfo& type) { return go ? go->GetComponent(type) : nullptr; }

void ReadPersistentCalls(std::vector<PersistentCall>& out, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Report("expected a list of listeners, found " + JsonTypeName(j));
    out.clear();
    // Sized once, before any entry is read: the deferred lookups below keep pointers to the
    // targets inside these elements. The list must not grow, shrink or go away until they have
    // run.
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, "[", i);
        const Json& e = j[i];
        // A malformed listener is reported but leaves a default entry in its place, so later
        // listeners keep their positions.
        if (!e.is_object() || !e.contains("method") || !e["method"].is_string() || !e.contains("target")) {
            ctx.Report("a listener needs a target and a method");
            continue;
        }
        PersistentCall& call = out[i];
        call.method = e["method"].get<std::string>();
        if (e.contains("component") && e["component"].is_string()) {
            call.component = e["component"].get<std::string>();
            // An unknown type is only reported; the name stays in the call and is written back on
            // the next save.
            if (!TypeRegistry::Find(call.component)) ctx.Report("unknown component type " + call.component);
        }
        if (auto a = e.find("arg"); a != e.end()) {
            LoadContext::Scope as(ctx, "arg");
            long long iv = 0;
            double fv = 0;
            if (a->is_boolean())
                call.argument = Value(a->get<bool>());
            else if (a->is_number_integer()) {
                if (JsonToInteger(*a, iv, ctx)) {
                    // Checked before the cast, since a whole number can fit long long and still
                    // not int. On failure the call is left without an argument.
                    if (std::in_range<int>(iv)) call.argument = Value(static_cast<int>(iv));
                    else ReportOutOfRange(ctx, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                }
            } else if (a->is_number()) {
                if (JsonToFloat(*a, fv, std::numeric_limits<float>::max(), ctx))
                    call.argument = Value(static_cast<float>(fv));
            } else if (a->is_string())
                call.argument = Value(a->get<std::string>());
            else
                ctx.Report("a listener argument must be a bool, number or string");
        }
        RefText target;
        LoadContext::Scope ts(ctx, "target");
        if (!ReadRefText(e["target"], ctx, target) || target.isNull) continue;
        Ref<GameObject>* slot = &call.target;
        // The path is captured as text because the scopes that built it have ended by the time
        // this runs. `ctx` is held by reference and must outlive the deferred list.
        ctx.deferred.push_back([slot, target, where = ctx.path.Text(), &ctx]() {
            // The listener's own path is put back for the lookup, so a broken reference is
            // reported at the right place, and the context's current path is restored afterwards.
            auto saved = std::move(ctx.path);
            ctx.path.Set(where);
            if (GameObject* go = ResolveRef(target, ctx).object) *slot = go;
            ctx.path = std::move(saved);
        });
    }
}

// Driven by the JSON, not by the type: a field with no key keeps its current value, and an unknown
// key is reported without stopping the others.
void ReadRecordFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Report("expected an object of " + type.name + ", found " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string_view k = it.key();
        // "type" and "$comment" are skipped at every depth, but "format" only at the top of the
        // file. Deeper down it is an ordinary field name.
        if (k == "type" || k == "$comment" || (k == "format" && ctx.path.empty())) continue;
        LoadContext::Scope s(ctx, LoadContext::Scope::kLasting, it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            ctx.Report("unknown field of " + type.name);
            continue;
        }
        f->load(self, it.value(), ctx);
    }
}

void WritePersistentCalls(const std::vector<PersistentCall>& calls, Json& out, const WriteContext& ctx) {
    out = Json::array();
    for (const PersistentCall& call : calls) {
        Json e = Json::object();
        // An empty target is written as null rather than left out, because ReadPersistentCalls
        // refuses a listener without a target key.
        if (GameObject* go = call.target.get()) WriteRef(go, nullptr, nullptr, e["target"], ctx);
        else e["target"] = nullptr;
        if (!call.component.empty()) e["component"] = call.component;
        e["method"] = call.method;
        if (call.argument) {
            const Value& a = *call.argument;
            if (auto b = std::get_if<bool>(&a)) e["arg"] = *b;
            else if (auto i = std::get_if<int>(&a)) e["arg"] = *i;
            else if (auto f = std::get_if<float>(&a)) e["arg"] = static_cast<double>(*f);
            else if (auto str = std::get_if<std::string>(&a)) e["arg"] = *str;
        }
        out.push_back(std::move(e));
    }
}

void WriteFields(const TypeInfo& type, const void* self, Json& out, const WriteContext& ctx) {
    out = Json::object();
    std::vector<const TypeInfo*> chain;
    // Each base is put in front, so base fields are written first. When a derived type repeats a
    // field name, its writer runs later on the same member and its value is the one that stays.
    for (const TypeInfo* t = &type; t; t = t->base) chain.insert(chain.begin(), t);
    for (const TypeInfo* t : chain)
        for (const FieldInfo& f : t->fields)
            if (f.write) f.write(self, out[f.name], ctx);
}

// Pairs each written name with the writer whose output WriteFields would keep and with the field a
// load would find. The two differ when a name is shadowed in a way that makes saving and loading
// use different fields.
std::vector<WrittenField> WrittenFieldsOf(const TypeInfo& type) {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t; t = t->base) chain.insert(chain.begin(), t);
    // The keys are views of the names inside the FieldInfo entries, so those entries must stay put
    // while the map is used.
    std::map<std::string_view, const FieldInfo*> writers;  // ordered as a JSON object's keys
    for (const TypeInfo* t : chain)
        for (const FieldInfo& f : t->fields)
            if (f.write) writers[f.name] = &f;
    std::vector<WrittenField> out;
    out.reserve(writers.size());
    for (const auto& [name, writer] : writers) out.push_back({name, writer, type.FindField(std::string(name))});
    return out;
}

namespace {
// A record's fields copied one by one, in the order ReadRecordFields meets them; empty with
// `direct` false when one of them needs the JSON way whatever its value (a name the read skips,
// a shadowed name, a codec without a copy).
struct RecordCopy {
    bool direct = false;
    std::vector<const FieldInfo*> fields;
};

// The plan is made on the first call for a type and never rebuilt, so the type's fields must be
// complete by then. It is filled under the lock, and an unordered_map does not move its elements
// when it grows, so the returned reference stays good after the lock is released.
const RecordCopy& RecordCopyOf(const TypeInfo& type) {
    static std::mutex mutex;
    static auto& plans = *new std::unordered_map<const TypeInfo*, RecordCopy>;
    std::lock_guard lock(mutex);
    auto [it, made] = plans.try_emplace(&type);
    if (!made) return it->second;
    RecordCopy& plan = it->second;
    plan.direct = true;
    for (const WrittenField& w : WrittenFieldsOf(type)) {
        // The plan does not know how deep the record will sit, so "format" rules out a direct copy
        // everywhere, although ReadRecordFields skips it only at the top.
        if (w.name == "type" || w.name == "$comment" || w.name == "format" || w.writer != w.loader || !w.writer->copy) {
            plan.direct = false;
            plan.fields.clear();
            break;
        }
        plan.fields.push_back(w.writer);
    }
    return plan;
}
}  // namespace

// Both pointers must be objects of `type`. False can come part-way: if the second of three fields
// holds a NaN vector, the first is already copied, so the result counts only when this returns
// true.
bool CopyRecordFields(const TypeInfo& type, void* self, const void* from) {
    const RecordCopy& plan = RecordCopyOf(type);
    if (!plan.direct) return false;
    for (const FieldInfo* f : plan.fields)
        if (!f->copy(self, from)) return false;
    return true;
}

// Writes a single field under no key of its own: `out` becomes the value itself. False, with `out`
// untouched, when the name is unknown or the field has no writer.
bool FieldToJson(const TypeInfo& type, const void* self, const std::string& name, Json& out, const WriteContext& ctx) {
    const FieldInfo* f = type.FindField(name);
    if (!f || !f->write) return false;
    f->write(self, out, ctx);
    return true;
}

// A field naming a missing asset is reported by the field's reader, with the file and the place.
const void* LoadDataAssetRaw(const std::string& name, const TypeInfo& type) {
    return Assets::LoadDataRaw(name, type, false);
}

}  // namespace engine
