#include "engine/Reflect.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

std::string LoadContext::Where() const {
    std::string w;
    for (auto& p : path) {
        if (!w.empty() && p[0] != '[') w += '.';
        w += p;
    }
    return w;
}

void LoadContext::Report(const std::string& message) {
    std::string where = Where();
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

bool JsonToInteger(const Json& j, long long& out, LoadContext& ctx) {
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

bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* keys) {
    if (j.is_array()) {
        if (j.size() < minCount || j.size() > maxCount) return false;
        for (size_t i = 0; i < j.size(); ++i)
            if (!FloatOf(j[i], out[i])) return false;
        return true;
    }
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

void FieldCodec<Vector2>::Read(Vector2& out, const Json& j, LoadContext& ctx) {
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

void FieldCodec<Quaternion>::Read(Quaternion& out, const Json& j, LoadContext& ctx) {
    if (j.is_object() && j.contains("euler")) {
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
    float q[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, q, 4, 4, "xyzw")) return ctx.Report("expected a rotation, found " + JsonTypeName(j));
    Quaternion r(q[3], q[0], q[1], q[2]);
    float len = glm::length(r);
    if (!(len > 1e-6f)) return ctx.Report("a rotation of zero length");
    out = r / len;
}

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
    float c[4] = {out.r, out.g, out.b, 1.f};
    if (!ReadFloats(j, c, 3, 4, "rgba")) return ctx.Report("expected a colour, found " + JsonTypeName(j));
    out = {c[0], c[1], c[2], c[3]};
}

bool ReadRefText(const Json& j, LoadContext& ctx, RefText& out) {
    out = {};
    if (j.is_null()) {
        out.isNull = true;
        return true;
    }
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

GameObject* ResolveObjectRef(const RefText& ref, LoadContext& ctx) {
    if (ref.isNull) return nullptr;
    GameObject* go = ctx.findObject ? ctx.findObject(ref.text) : nullptr;
    if (!go) ctx.Report("broken reference " + ref.text);
    return go;
}

Component* FindComponentOn(GameObject* go, const TypeInfo& type) { return go ? go->GetComponent(type) : nullptr; }

void ReadPersistentCalls(std::vector<PersistentCall>& out, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Report("expected a list of listeners, found " + JsonTypeName(j));
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
        const Json& e = j[i];
        if (!e.is_object() || !e.contains("method") || !e["method"].is_string() || !e.contains("target")) {
            ctx.Report("a listener needs a target and a method");
            continue;
        }
        PersistentCall& call = out[i];
        call.method = e["method"].get<std::string>();
        if (e.contains("component") && e["component"].is_string()) {
            call.component = e["component"].get<std::string>();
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
        auto path = ctx.path;
        ctx.deferred.push_back([slot, target, path, &ctx]() {
            auto saved = ctx.path;
            ctx.path = path;
            if (GameObject* go = ResolveObjectRef(target, ctx)) *slot = go;
            ctx.path = saved;
        });
    }
}

void ReadRecordFields(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Report("expected an object of " + type.name + ", found " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type" || it.key() == "$comment") continue;
        LoadContext::Scope s(ctx, it.key());
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            ctx.Report("unknown field of " + type.name);
            continue;
        }
        f->load(self, it.value(), ctx);
    }
}

const void* LoadDataAssetRaw(const std::string& name, const TypeInfo& type) { return Assets::LoadDataRaw(name, type); }

}  // namespace engine
