#include "engine/Assets.hpp"

#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Workers.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace engine {

namespace Assets {
namespace {

struct Index {
    std::string root = SKYLINE_ASSETS_DIR;
    bool scanned = false;
    std::map<std::string, std::string> templates, scenes, data;  // name -> path
    std::map<std::string, std::shared_ptr<const Json>> parsed;   // path -> json
    struct DataEntry {
        const TypeInfo* type;
        // Owns the record: freed on a cache clear and at exit. The deleter is a copy of the
        // type's, so it outlives the type registry at static destruction.
        std::shared_ptr<void> record;
    };
    std::map<std::string, DataEntry> dataAssets;
    std::mutex parsedMutex;
};

Index& I() {
    // Never destroyed: freeing the parsed files of a loaded city one node at a time cost a
    // cold run's exit some 37 M instructions, for memory the process hands back anyway.
    static Index& i = *new Index;
    return i;
}

void EnsureScanned() {
    if (I().scanned) return;
    I().scanned = true;
    I().templates = IndexFolder("templates");
    I().scenes = IndexFolder("scenes");
    I().data = IndexFolder("data");
}

std::atomic<size_t> g_parses{0};

// Reads and parses a file; null with why in `error` when it cannot.
std::shared_ptr<const Json> ParseFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot read " + path;
        return nullptr;
    }
    g_parses++;
    // Read whole in one go: the city's files are a megabyte each. The buffer is not zeroed
    // first, since the read writes over it.
    std::unique_ptr<char[]> bytes;
    std::string streamed;
    std::string_view text;
    if (const std::streamoff size = in.tellg(); size >= 0) {
        bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size));
        in.seekg(0);
        in.read(bytes.get(), size);
        text = std::string_view(bytes.get(), static_cast<size_t>(in.gcount()));
    } else {
        std::stringstream ss;  // not seekable
        ss << in.rdbuf();
        streamed = std::move(ss).str();
        text = streamed;
    }
    try {
        return std::make_shared<const Json>(ParseJsonText(text));
    } catch (const std::exception& e) {
        error = path + ": not valid JSON: " + e.what();
        return nullptr;
    }
}

// Each file is parsed once: the level's and the scene's megabytes of data are the largest
// part of a cold start.
std::shared_ptr<const Json> Parsed(const std::string& path, std::string& error) {
    {
        std::lock_guard lock(I().parsedMutex);
        auto it = I().parsed.find(path);
        if (it != I().parsed.end()) return it->second;
    }
    auto j = ParseFile(path, error);
    if (j) {
        std::lock_guard lock(I().parsedMutex);
        I().parsed[path] = j;
    }
    return j;
}

std::shared_ptr<const Json> Parsed(const std::string& path) {
    std::string error;
    auto j = Parsed(path, error);
    if (!j) Log::Error(error);
    return j;
}

}  // namespace

namespace {
size_t g_objectCap = kDefaultObjectCap;
}  // namespace

size_t ParseCount() { return g_parses.load(); }

void SetObjectCap(size_t cap) { g_objectCap = cap ? cap : kDefaultObjectCap; }
size_t ObjectCap() { return g_objectCap; }

// A template file sorted out once: every node's keys dispatched, component types and fields
// looked up, the nodes' parts found. Instantiating walks this instead of the JSON and does
// the same work in the same order (scopes, reports, fields, references), only without the
// look-ups by name. It points into the parsed file, which it keeps.
namespace {
// One key of a component node.
struct CompiledField {
    enum Kind : uint8_t { Load, Unknown, Enabled, Id, Fields, FieldsNotObject };
    Kind kind = Load;
    std::string_view key;
    const FieldInfo* info = nullptr;
    const Json* value = nullptr;
    std::vector<CompiledField> inner;  // the members of "fields"
};

// One entry of a "components" list.
struct CompiledComponent {
    std::string scope;  // "components[i]", its part of the place in the file
    // Reported and left out before any component is touched, when not empty.
    std::string report;
    const TypeInfo* type = nullptr;
    std::string typeName;
    std::optional<size_t> nth;
    std::vector<CompiledField> fields;
};

struct CompiledComponents {
    bool isArray = false;
    std::vector<CompiledComponent> entries;
};

// One key of an object node (or an override).
struct CompiledObjectKey {
    enum Kind : uint8_t { Name, Tag, Layer, Active, Position, Rotation, Scale, Unknown };
    Kind kind = Unknown;
    std::string_view key;
    const Json* value = nullptr;
    // A position, rotation or scale of three numbers, read once: it sets the whole value, so
    // neither the object's pose before nor a report can change what it gives.
    bool known = false;
    Vector3 vector;
    Quaternion rotation;
};

struct CompiledOverride {
    bool valid = false;  // an object with a string "path"
    std::string path;
    const Json* node = nullptr;
    std::vector<CompiledObjectKey> keys;
    bool hasComponents = false;
    CompiledComponents components;
};

struct CompiledNode {
    const Json* json = nullptr;
    std::string scope;  // "children[i]" for a child, its part of the place in the file
    bool isObject = false;
    bool isTemplate = false;
    bool templateNameIsString = false;
    std::string templateName;
    std::string name = "GameObject";
    std::vector<CompiledObjectKey> keys;
    bool hasComponents = false;
    CompiledComponents components;
    bool hasOverrides = false;
    bool overridesIsArray = false;
    std::vector<CompiledOverride> overrides;
    const Json* id = nullptr;
    bool hasChildren = false;
    bool childrenIsArray = false;
    std::vector<CompiledNode> children;
};

struct CompiledTemplate {
    std::shared_ptr<const Json> json;
    CompiledNode root;
    // For reserving a build's id table and deferred work: the file's ids and component fields.
    size_t ids = 0;
    size_t fields = 0;
};

// What CompileNode counts while it walks one file.
struct CompileCounts {
    size_t ids = 0;
    size_t fields = 0;
};

std::vector<CompiledObjectKey> CompileObjectKeys(const Json& node, bool isOverride, bool isRoot) {
    std::vector<CompiledObjectKey> out;
    out.reserve(node.size());
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string_view k = it.key();
        CompiledObjectKey key;
        key.key = k;
        key.value = &it.value();
        if (k == "name") key.kind = CompiledObjectKey::Name;
        else if (k == "tag") key.kind = CompiledObjectKey::Tag;
        else if (k == "layer") key.kind = CompiledObjectKey::Layer;
        else if (k == "active") key.kind = CompiledObjectKey::Active;
        else if (k == "position") key.kind = CompiledObjectKey::Position;
        else if (k == "rotation") key.kind = CompiledObjectKey::Rotation;
        else if (k == "scale") key.kind = CompiledObjectKey::Scale;
        else if (k == "id" || k == "template" || k == "components" || k == "children" || k == "overrides" ||
                 k == "$comment" || (isOverride && k == "path") || (k == "format" && isRoot))
            continue;  // handled by the node itself
        else key.kind = CompiledObjectKey::Unknown;
        if (key.kind == CompiledObjectKey::Position || key.kind == CompiledObjectKey::Rotation ||
            key.kind == CompiledObjectKey::Scale) {
            float v[3];
            if (key.value->is_array() && key.value->size() == 3 && ReadFloats(*key.value, v, 3, 3, "xyz")) {
                key.known = true;
                key.vector = Vector3(v[0], v[1], v[2]);
                if (key.kind == CompiledObjectKey::Rotation) {
                    LoadContext quiet;  // three numbers read without a report
                    ReadField(key.rotation, *key.value, quiet);
                }
            }
        }
        out.push_back(key);
    }
    return out;
}

// TypeInfo::FindField without making a string of the key.
const FieldInfo* FieldNamed(const TypeInfo& type, std::string_view key) {
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == key) return &f;
    return nullptr;
}

CompiledField CompileField(const TypeInfo& type, std::string_view key, const Json& value) {
    CompiledField f;
    f.key = key;
    f.value = &value;
    f.info = FieldNamed(type, key);
    f.kind = f.info ? CompiledField::Load : CompiledField::Unknown;
    return f;
}

CompiledComponents CompileComponents(const Json& list, bool mergeExisting, CompileCounts& counts) {
    CompiledComponents out;
    out.isArray = list.is_array();
    if (!out.isArray) return out;
    out.entries.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& cj = list[i];
        CompiledComponent& c = out.entries.emplace_back();
        c.scope = "components[" + std::to_string(i) + "]";
        const auto typeKey = cj.is_object() ? cj.find("type") : cj.end();
        if (typeKey == cj.end() || !typeKey->is_string()) {
            c.report = "a component needs a \"type\"";
            continue;
        }
        const std::string& written = typeKey->get_ref<const std::string&>();
        if (!ParseTypeIndex(written, c.typeName, c.nth) || (c.nth && !mergeExisting)) {
            c.report = "bad component type " + written +
                       (mergeExisting ? "" : " (\"Type[n]\" picks a component over a template)");
            continue;
        }
        const TypeInfo* type = TypeRegistry::Find(c.typeName);
        if (!type || !type->isComponent) {
            c.report = "unknown component type " + c.typeName;
            continue;
        }
        c.type = type;
        c.fields.reserve(cj.size() - 1);
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string_view k = it.key();
            if (k == "type" || k == "$comment") continue;
            if (k == "enabled") {
                c.fields.push_back({CompiledField::Enabled, k, nullptr, &it.value(), {}});
            } else if (k == "id") {
                c.fields.push_back({CompiledField::Id, k, nullptr, &it.value(), {}});
                counts.ids++;
            } else if (k == "fields" && !FieldNamed(*type, k)) {
                // Fields whose names the component node itself uses ("type", "id", "enabled").
                CompiledField f{CompiledField::Fields, k, nullptr, &it.value(), {}};
                if (!it.value().is_object()) {
                    f.kind = CompiledField::FieldsNotObject;
                } else {
                    f.inner.reserve(it.value().size());
                    for (auto f2 = it.value().begin(); f2 != it.value().end(); ++f2)
                        f.inner.push_back(CompileField(*type, f2.key(), f2.value()));
                    counts.fields += f.inner.size();
                }
                c.fields.push_back(std::move(f));
            } else {
                c.fields.push_back(CompileField(*type, k, it.value()));
                counts.fields++;
            }
        }
    }
    return out;
}

// Recursive over object nodes only, at most kMaxNesting deep: a node deeper in its file is
// refused wherever the template is built, so its subtree is never needed.
void CompileNode(const Json& node, bool isRoot, int depth, CompiledNode& out, CompileCounts& counts) {
    out.json = &node;
    out.isObject = node.is_object();
    if (!out.isObject) return;
    // The node's own keys in one walk, not a search of the object for each.
    const Json *tn = nullptr, *n = nullptr, *c = nullptr, *o = nullptr, *id = nullptr, *kids = nullptr;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string_view k = it.key();
        if (k == "template") tn = &it.value();
        else if (k == "name") n = &it.value();
        else if (k == "components") c = &it.value();
        else if (k == "overrides") o = &it.value();
        else if (k == "id") id = &it.value();
        else if (k == "children") kids = &it.value();
    }
    if (tn) {
        out.isTemplate = true;
        out.templateNameIsString = tn->is_string();
        if (!out.templateNameIsString) return;
        out.templateName = tn->get<std::string>();
    } else if (n && n->is_string()) {
        out.name = n->get<std::string>();
    }
    out.keys = CompileObjectKeys(node, false, isRoot);
    if (c) {
        out.hasComponents = true;
        out.components = CompileComponents(*c, out.isTemplate, counts);
    }
    if (out.isTemplate) {
        if (o) {
            out.hasOverrides = true;
            out.overridesIsArray = o->is_array();
            if (out.overridesIsArray)
                for (size_t i = 0; i < o->size(); ++i) {
                    const Json& oj = (*o)[i];
                    CompiledOverride& ov = out.overrides.emplace_back();
                    ov.node = &oj;
                    if (!oj.is_object() || !oj.contains("path") || !oj["path"].is_string()) continue;
                    ov.valid = true;
                    ov.path = oj["path"].get<std::string>();
                    ov.keys = CompileObjectKeys(oj, true, false);
                    if (oj.contains("components")) {
                        ov.hasComponents = true;
                        ov.components = CompileComponents(oj["components"], true, counts);
                    }
                }
        }
    }
    if (id) {
        out.id = id;
        counts.ids++;
    }
    if (kids) {
        out.hasChildren = true;
        out.childrenIsArray = kids->is_array();
        // Nodes past the nesting bound are reported when built; their subtrees are not needed.
        if (out.childrenIsArray && depth < kMaxNesting) {
            out.children.resize(kids->size());
            for (size_t i = 0; i < kids->size(); ++i) {
                out.children[i].scope = "children[" + std::to_string(i) + "]";
                CompileNode((*kids)[i], false, depth + 1, out.children[i], counts);
            }
        }
    }
}

// Compiled templates by file path, made on first use and kept with the parsed files (main thread).
std::map<std::string, std::shared_ptr<const CompiledTemplate>>& CompiledTemplates() {
    static auto& m = *new std::map<std::string, std::shared_ptr<const CompiledTemplate>>;
    return m;
}
}  // namespace

// What one instantiation or scene build may still make; shared by its nested templates.
struct BuildBudget {
    size_t objects = 0;
    bool capReported = false;
    std::vector<std::string> templates;  // the templates being built, outermost first
};

// Builds object trees from JSON nodes. One builder is one scope of ids and references.
struct Builder {
    static void SetScene(GameObject* go, int h) { go->sceneHandle_ = h; }
    LoadContext ctx;
    // Keyed by the names in the file's JSON, which outlives the build.
    std::unordered_map<std::string_view, LoadContext::Target> ids;
    std::vector<GameObject*> roots;
    int scene = 0;
    int depth = 0;  // nesting of objects and templates from the outermost node
    BuildBudget ownBudget;
    BuildBudget* budget = &ownBudget;

    explicit Builder(std::string file) {
        ctx.file = std::move(file);
        ctx.findObject = [this](const std::string& ref) { return Find(ref); };
        ctx.building = [this](const std::string& name) {
            return std::find(budget->templates.begin(), budget->templates.end(), name) != budget->templates.end();
        };
    }

    // False (reported once per build) when the objects of this build reach the cap.
    bool TakeObject() {
        if (budget->objects >= g_objectCap) {
            if (!budget->capReported) {
                budget->capReported = true;
                ctx.Report("more than " + std::to_string(g_objectCap) +
                           " objects in one build; the rest is left out");
            }
            return false;
        }
        budget->objects++;
        return true;
    }

    LoadContext::Target Find(const std::string& ref) {
        auto it = ids.find(std::string_view(ref));
        if (it != ids.end()) return it->second;
        // A path of names from a root: "Root/Child/Leaf".
        size_t slash = ref.find('/');
        std::string head = ref.substr(0, slash);
        for (GameObject* r : roots) {
            if (r->name != head) continue;
            if (slash == std::string::npos) return {r, nullptr};
            if (Transform* t = r->transform()->Find(ref.substr(slash + 1))) return {t->gameObject(), nullptr};
        }
        return {};
    }

    // An id names one thing per file; a second use is reported and the first stands.
    void AddId(const Json& id, GameObject* go, Component* c) {
        LoadContext::Scope s(ctx, "id");
        const std::string* name = js::String(id);
        if (!name || name->empty()) return ctx.Report("expected a name");
        if (!ids.emplace(std::string_view(*name), LoadContext::Target{go, c}).second)
            ctx.Report("the id " + *name + " is used twice");
    }

    // A node met outside a template file (a scene's object): compiled for this build only.
    GameObject* Build(const Json& node, GameObject* parent) {
        CompiledNode compiled;
        CompileCounts counts;
        CompileNode(node, false, depth, compiled, counts);
        return BuildCompiled(compiled, parent);
    }

    // Building from the compiled form: the steps of the JSON node in its order (scopes, reports,
    // fields, ids), with the keys, types and fields already looked up.
    void ApplyObjectKeys(GameObject* go, const std::vector<CompiledObjectKey>& keys) {
        for (const CompiledObjectKey& key : keys) {
            const Json& v = *key.value;
            // What cannot report needs no place in the file.
            if (key.known) {
                Transform* t = go->transform();
                if (key.kind == CompiledObjectKey::Position) t->SetLocalPosition(key.vector);
                else if (key.kind == CompiledObjectKey::Rotation) t->SetLocalRotation(key.rotation);
                else t->SetLocalScale(key.vector);
                continue;
            }
            if (v.is_string() && (key.kind == CompiledObjectKey::Name || key.kind == CompiledObjectKey::Tag)) {
                (key.kind == CompiledObjectKey::Name ? go->name : go->tag) = v.get_ref<const std::string&>();
                continue;
            }
            LoadContext::Scope s(ctx, key.key);
            switch (key.kind) {
                case CompiledObjectKey::Name:
                    if (v.is_string()) go->name = v.get_ref<const std::string&>();
                    else ctx.Report("expected a string");
                    break;
                case CompiledObjectKey::Tag:
                    if (v.is_string()) go->tag = v.get_ref<const std::string&>();
                    else ctx.Report("expected a string");
                    break;
                case CompiledObjectKey::Layer:
                    if (v.is_string()) {
                        int l = Layers::NameToLayer(v.get<std::string>());
                        if (l < 0) ctx.Report("unknown layer " + v.get<std::string>());
                        else go->layer = l;
                    } else if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < Layers::kCount) {
                        go->layer = static_cast<int>(v.get<long long>());
                    } else {
                        ctx.Report("expected a layer name");
                    }
                    break;
                case CompiledObjectKey::Active: {
                    bool a = true;
                    ReadField(a, v, ctx);
                    go->activeSelf_ = a;
                    Runtime::Get().RefreshActive(go);
                    break;
                }
                case CompiledObjectKey::Position: {
                    Vector3 p = go->transform()->localPosition();
                    ReadField(p, v, ctx);
                    go->transform()->SetLocalPosition(p);
                    break;
                }
                case CompiledObjectKey::Rotation: {
                    Quaternion q = go->transform()->localRotation();
                    ReadField(q, v, ctx);
                    go->transform()->SetLocalRotation(q);
                    break;
                }
                case CompiledObjectKey::Scale: {
                    Vector3 sc = go->transform()->localScale();
                    if (v.is_number()) {
                        float f = sc.x;
                        ReadField(f, v, ctx);
                        sc = Vector3(f);
                    } else {
                        ReadField(sc, v, ctx);
                    }
                    go->transform()->SetLocalScale(sc);
                    break;
                }
                case CompiledObjectKey::Unknown: ctx.Report("unknown object key"); break;
            }
        }
    }

    void LoadField(const TypeInfo& type, Component* c, const FieldInfo* info, const Json& value) {
        if (!info) {
            ctx.Report("unknown field of " + type.name);
            return;
        }
        info->load(c, value, ctx);
    }

    void ApplyCompiledComponents(GameObject* go, const CompiledComponents& list, bool mergeExisting) {
        if (!list.isArray) return ctx.Report("expected a list of components");
        for (size_t i = 0; i < list.entries.size(); ++i) {
            const CompiledComponent& cc = list.entries[i];
            LoadContext::Scope s(ctx, cc.scope);
            if (!cc.type) {
                ctx.Report(cc.report);
                continue;
            }
            const TypeInfo& type = *cc.type;
            Component* c = nullptr;
            if (&type == &Transform::StaticType()) {
                c = go->transform();
            } else if (cc.nth) {
                size_t count = 0;
                c = NthComponent(go, type, *cc.nth, count);
                if (!c) {
                    ctx.Report(go->name + " has " + std::to_string(count) + " " + cc.typeName + ", no " + cc.typeName +
                               "[" + std::to_string(*cc.nth) + "]");
                    continue;
                }
            } else if (mergeExisting) {
                c = go->GetComponent(type);
            }
            if (!c) {
                if (!type.create) {
                    ctx.Report("component type " + cc.typeName + " cannot be made from data");
                    continue;
                }
                c = go->AddComponent(type);
            }
            for (const CompiledField& f : cc.fields) {
                LoadContext::Scope fs(ctx, LoadContext::Scope::kLasting, f.key);
                switch (f.kind) {
                    case CompiledField::Enabled: {
                        bool e = true;
                        ReadField(e, *f.value, ctx);
                        c->enabled_ = e;
                        break;
                    }
                    case CompiledField::Id:
                        ctx.path.Pop();  // AddId names the key itself
                        AddId(*f.value, go, c);
                        ctx.path.Push(f.key);
                        break;
                    case CompiledField::FieldsNotObject: ctx.Report("\"fields\" must be an object"); break;
                    case CompiledField::Fields:
                        for (const CompiledField& inner : f.inner) {
                            LoadContext::Scope is(ctx, LoadContext::Scope::kLasting, inner.key);
                            LoadField(type, c, inner.info, *inner.value);
                        }
                        break;
                    case CompiledField::Load:
                    case CompiledField::Unknown: LoadField(type, c, f.info, *f.value); break;
                }
            }
        }
    }

    void ApplyCompiledOverrides(GameObject* root, const CompiledNode& node) {
        if (!node.overridesIsArray) return ctx.Report("\"overrides\" must be a list");
        for (size_t i = 0; i < node.overrides.size(); ++i) {
            LoadContext::Scope s(ctx, "overrides[", i);
            const CompiledOverride& o = node.overrides[i];
            if (!o.valid) {
                ctx.Report("an override needs a \"path\"");
                continue;
            }
            Transform* t = root->transform()->Find(o.path);
            if (!t) {
                ctx.Report("no child at " + o.path);
                continue;
            }
            ApplyObjectKeys(t->gameObject(), o.keys);
            if (o.hasComponents) ApplyCompiledComponents(t->gameObject(), o.components, true);
        }
    }

    GameObject* BuildCompiled(const CompiledNode& node, GameObject* parent) {
        if (!node.isObject) {
            ctx.Report("expected an object node");
            return nullptr;
        }
        if (depth >= kMaxNesting) {
            ctx.Report("objects nest deeper than " + std::to_string(kMaxNesting) + " levels; left out");
            return nullptr;
        }
        GameObject* go = nullptr;
        if (node.isTemplate) {
            if (!node.templateNameIsString) {
                ctx.Report("\"template\" must be a name");
                return nullptr;
            }
            go = BuildTemplate(node.templateName, parent);
            if (!go) return nullptr;
            ApplyObjectKeys(go, node.keys);
            if (node.hasComponents) ApplyCompiledComponents(go, node.components, true);
            if (node.hasOverrides) ApplyCompiledOverrides(go, node);
        } else {
            if (!TakeObject()) return nullptr;
            go = Runtime::Get().CreateObject(node.name, parent, scene);
            go->building_ = true;
            // Its transform and the components it will have, in one allocation.
            if (node.hasComponents) go->components_.reserve(1 + node.components.entries.size());
            ApplyObjectKeys(go, node.keys);
            if (node.hasComponents) ApplyCompiledComponents(go, node.components, false);
        }
        if (!parent) roots.push_back(go);
        if (node.id) AddId(*node.id, go, nullptr);
        if (node.hasChildren) {
            if (!node.childrenIsArray) {
                ctx.Report("\"children\" must be a list");
            } else {
                const Json& kids = (*node.json)["children"];
                for (size_t i = 0; i < kids.size(); ++i) {
                    depth++;
                    // Children past the nesting bound are not compiled; compiling them here reports them.
                    if (i < node.children.size()) {
                        LoadContext::Scope s(ctx, node.children[i].scope);
                        BuildCompiled(node.children[i], go);
                    } else {
                        LoadContext::Scope s(ctx, "children[", i);
                        Build(kids[i], go);
                    }
                    depth--;
                }
            }
        }
        return go;
    }

    GameObject* BuildTemplate(const std::string& name, GameObject* parent);
    // Builds what BuildCompiled builds from the node WriteTree writes for `source`.
    GameObject* CopyNode(const GameObject* source, GameObject* parent);
    bool CopyObjectKeys(const GameObject* source, GameObject* go);

    void ResolveAll() {
        // References may add more deferred work only in exotic cases; drain fully.
        while (!ctx.deferred.empty()) {
            auto work = std::move(ctx.deferred);
            ctx.deferred.clear();
            for (auto& fn : work) fn();
        }
    }
};

namespace {
// The template file at `path` compiled: parsed and compiled on first use, then kept. Null, with
// the error logged, when the file cannot be read or parsed or its format is refused; nothing
// of it is kept then, so each use reports it.
std::shared_ptr<const CompiledTemplate> Compiled(const std::string& path) {
    auto& cache = CompiledTemplates();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto json = Parsed(path);
    if (!json) return nullptr;
    if (!CheckFormat(*json, path)) return nullptr;
    auto compiled = std::make_shared<CompiledTemplate>();
    compiled->json = json;
    const Json* rootNode = json.get();
    if (auto r = json->find("root"); json->is_object() && r != json->end()) rootNode = &*r;
    CompileCounts counts;
    CompileNode(*rootNode, true, 0, compiled->root, counts);
    compiled->ids = counts.ids;
    compiled->fields = counts.fields;
    cache[path] = compiled;
    return compiled;
}
}  // namespace

GameObject* Builder::BuildTemplate(const std::string& name, GameObject* parent) {
    EnsureScanned();
    auto it = I().templates.find(name);
    if (it == I().templates.end()) {
        std::string where = ctx.Where();
        if (budget->templates.empty() && where.empty()) Log::Error("missing template: " + name);
        else Log::Error(ctx.file + ": " + (where.empty() ? "" : where + ": ") + "missing template: " + name);
        return nullptr;
    }
    auto& stack = budget->templates;
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
        std::string cycle;
        for (auto& t : stack) cycle += t + " -> ";
        ctx.Report("template cycle " + cycle + name + "; left out");
        return nullptr;
    }
    std::shared_ptr<const CompiledTemplate> compiled = Compiled(it->second);
    if (!compiled) return nullptr;
    Builder inner(it->second);
    inner.ids.reserve(compiled->ids);
    inner.ctx.deferred.reserve(compiled->fields);
    inner.scene = parent ? 0 : scene;
    inner.depth = depth + 1;
    inner.budget = budget;
    stack.push_back(name);
    GameObject* go = inner.BuildCompiled(compiled->root, parent);
    // Its root answers path references by its name also when it is built under a parent.
    if (go && parent) inner.roots.push_back(go);
    inner.ResolveAll();
    stack.pop_back();
    if (go && parent == nullptr && scene) go->sceneHandle_ = scene;
    return go;
}

bool CheckFormat(const Json& file, const std::string& fileName) {
    const Json* f = js::Find(file, "format");
    if (!f) return true;  // files from before the version was written: format 1
    if (!f->is_number_integer() || f->get<long long>() < 1) {
        Log::Error(fileName + ": \"format\" must be a whole number from 1, found " + JsonTypeName(*f) + "; not loaded");
        return false;
    }
    if (f->get<long long>() > kFormat) {
        Log::Error(fileName + ": format " + std::to_string(f->get<long long>()) + " is newer than this build reads (" +
                   std::to_string(kFormat) + "); not loaded");
        return false;
    }
    return true;
}

namespace {
// An object node's own keys (no components, no children).
void WriteObjectKeys(const GameObject* go, Json& out, const WriteContext& ctx) {
    const Transform* t = go->transform();
    out = Json::object();
    out["name"] = go->name;
    out["tag"] = go->tag;
    // A layer without a name is written as its number.
    if (std::string layer = Layers::LayerToName(go->layer); !layer.empty()) out["layer"] = layer;
    else out["layer"] = static_cast<int>(go->layer);
    out["active"] = go->activeSelf();
    WriteField(t->localPosition(), out["position"], ctx);
    WriteField(t->localRotation(), out["rotation"], ctx);
    WriteField(t->localScale(), out["scale"], ctx);
}

// The components a written node lists: not the transform, none on its way out, none data cannot make.
bool Written(const GameObject* go, const Component* c) {
    return c != go->transform() && !c->IsDestroying() && c->GetType().create;
}

void WriteNode(const GameObject* go, Json& out, const WriteContext& ctx) {
    const Transform* t = go->transform();
    WriteObjectKeys(go, out, ctx);
    Json& comps = out["components"] = Json::array();
    for (auto& c : go->components()) {
        const TypeInfo& type = c->GetType();
        if (!Written(go, c.get())) continue;
        Json node = Json::object();
        node["type"] = type.name;
        node["enabled"] = c->enabled();
        Json fields;
        WriteFields(type, c.get(), fields, ctx);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Fields named like the node's own keys go under "fields".
            const std::string& k = it.key();
            bool own = k == "type" || k == "id" || k == "enabled" || k == "fields" || k == "$comment";
            (own ? node["fields"][k] : node[k]) = std::move(it.value());
        }
        comps.push_back(std::move(node));
    }
    Json& kids = out["children"] = Json::array();
    for (int i = 0; i < t->childCount(); ++i) {
        const GameObject* child = t->GetChild(i)->gameObject();
        if (!child->IsDestroying()) WriteNode(child, kids.emplace_back(), ctx);
    }
}

// How a component of one type is copied the way its written node loads: the node's keys in
// their sorted order, each field with the writer whose value the node keeps (the most derived
// one of a name) and the field that loads it (found by name, as the compiled form finds it).
struct CopyPlan {
    // False when a copy could not load like the written node: a field named like a component
    // node's own keys (written under "fields"), or a type name that does not find the type.
    bool exact = false;
    struct Key {
        std::string_view name;
        const FieldInfo* writer = nullptr;  // null: "enabled"
        const FieldInfo* loader = nullptr;
        // The field copied without the JSON when its value allows: one that loads what it writes.
        const FieldInfo* direct = nullptr;
    };
    std::vector<Key> keys;
};

const CopyPlan& PlanOf(const TypeInfo& type) {
    static auto& plans = *new std::unordered_map<const TypeInfo*, CopyPlan>;
    auto [it, made] = plans.try_emplace(&type);
    CopyPlan& plan = it->second;
    if (!made) return plan;
    const std::vector<WrittenField> written = WrittenFieldsOf(type);
    bool own = false;
    for (const WrittenField& w : written)
        own = own || w.name == "type" || w.name == "id" || w.name == "enabled" || w.name == "fields" ||
              w.name == "$comment";
    std::string typeName;
    std::optional<size_t> nth;
    plan.exact = !own && ParseTypeIndex(type.name, typeName, nth) && !nth && TypeRegistry::Find(typeName) == &type &&
                 type.isComponent;
    plan.keys.reserve(written.size() + 1);
    for (const WrittenField& w : written)
        plan.keys.push_back({w.name, w.writer, w.loader, w.writer == w.loader && w.writer->copy ? w.writer : nullptr});
    // "enabled" in its sorted place among the fields (none of them is named so when exact).
    auto at = std::lower_bound(plan.keys.begin(), plan.keys.end(), std::string_view("enabled"),
                               [](const CopyPlan::Key& k, std::string_view n) { return k.name < n; });
    if (at == plan.keys.end() || at->name != "enabled") plan.keys.insert(at, {"enabled", nullptr, nullptr, nullptr});
    return plan;
}

bool CopiesExactly(const GameObject* go) {
    for (auto& c : go->components())
        if (Written(go, c.get()) && !PlanOf(c->GetType()).exact) return false;
    const Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const GameObject* child = t->GetChild(i)->gameObject();
        if (!child->IsDestroying() && !CopiesExactly(child)) return false;
    }
    return true;
}
}  // namespace

// What ApplyObjectKeys sets from WriteObjectKeys' node for `source`, in the node's (sorted) key
// order; false, with nothing set, when a value would report or change on the way (a layer
// whose name finds another, a pose that is not finite, a rotation the read would scale).
bool Builder::CopyObjectKeys(const GameObject* source, GameObject* go) {
    const Transform* from = source->transform();
    int layer = source->layer;
    if (std::string name = Layers::LayerToName(layer); !name.empty()) layer = Layers::NameToLayer(name);
    if (layer < 0 || layer >= Layers::kCount) return false;
    Vector3 position, scale;
    Quaternion rotation;
    if (!FieldCodec<Vector3>::Copy(position, from->localPosition()) ||
        !FieldCodec<Quaternion>::Copy(rotation, from->localRotation()) ||
        !FieldCodec<Vector3>::Copy(scale, from->localScale()))
        return false;
    go->activeSelf_ = source->activeSelf();
    Runtime::Get().RefreshActive(go);
    go->layer = layer;
    go->name = source->name;
    Transform* t = go->transform();
    t->SetLocalPosition(position);
    t->SetLocalRotation(rotation);
    t->SetLocalScale(scale);
    go->tag = source->tag;
    return true;
}

// The steps of BuildCompiled over WriteNode's node, in its order (scopes, reports, keys, fields in
// key order), with each value written and loaded at once instead of the whole tree written first.
GameObject* Builder::CopyNode(const GameObject* source, GameObject* parent) {
    if (depth >= kMaxNesting) {
        ctx.Report("objects nest deeper than " + std::to_string(kMaxNesting) + " levels; left out");
        return nullptr;
    }
    if (!TakeObject()) return nullptr;
    const WriteContext writing;
    size_t count = 0;
    for (auto& c : source->components()) count += Written(source, c.get());
    GameObject* go = Runtime::Get().CreateObject(source->name, parent, scene);
    go->building_ = true;
    go->components_.reserve(1 + count);
    if (!CopyObjectKeys(source, go)) {
        Json own;
        WriteObjectKeys(source, own, writing);
        ApplyObjectKeys(go, CompileObjectKeys(own, false, false));
    }
    size_t index = 0;
    for (auto& from : source->components()) {
        if (!Written(source, from.get())) continue;
        LoadContext::Scope s(ctx, "components[", index++);
        const TypeInfo& type = from->GetType();
        Component* c = go->AddComponent(type);
        for (const CopyPlan::Key& key : PlanOf(type).keys) {
            if (!key.writer) {
                c->enabled_ = from->enabled();
                continue;
            }
            // A direct copy neither reports nor defers, so it needs no place in the file.
            if (key.direct && key.direct->copy(c, from.get())) continue;
            LoadContext::Scope fs(ctx, key.name);
            Json value;
            key.writer->write(from.get(), value, writing);
            LoadField(type, c, key.loader, value);
        }
    }
    if (!parent) roots.push_back(go);
    const Transform* t = source->transform();
    size_t kid = 0;
    for (int i = 0; i < t->childCount(); ++i) {
        const GameObject* child = t->GetChild(i)->gameObject();
        if (child->IsDestroying()) continue;
        depth++;
        LoadContext::Scope s(ctx, "children[", kid++);
        CopyNode(child, go);
        depth--;
    }
    return go;
}

void WriteTree(const GameObject* root, Json& out, const WriteContext& ctx) { WriteNode(root, out, ctx); }

void SetRoot(const std::string& dir) {
    // The same folder keeps its index: the start-up names its data folder after static set-up
    // (the layers' names) has already read it.
    if (dir != I().root) I().scanned = false;
    I().root = dir;
    ClearCache();
}
const std::string& Root() { return I().root; }
void Rescan() { I().scanned = false; }

void ClearCache() {
    {
        std::lock_guard lock(I().parsedMutex);
        I().parsed.clear();
    }
    CompiledTemplates().clear();
    I().dataAssets.clear();
}

bool TemplateExists(const std::string& name) {
    EnsureScanned();
    return I().templates.count(name) > 0;
}
bool SceneExists(const std::string& name) {
    EnsureScanned();
    return I().scenes.count(name) > 0;
}
bool DataExists(const std::string& name) {
    EnsureScanned();
    return I().data.count(name) > 0;
}

std::map<std::string, std::string> IndexFolder(const std::string& folder) {
    std::map<std::string, std::string> out;
    fs::path dir = fs::path(I().root) / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    // Paths as plain strings: the filesystem library's path objects cost some 12 k instructions a
    // file here, most of a start-up's index of the data.
    struct File {
        std::string path;
        size_t nameAt;  // where the file's name starts
    };
    std::vector<File> files;
    constexpr std::string_view kExtension = ".json";
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string& path = it->path().native();
        const size_t slash = path.rfind('/');
        const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
        // As path::extension has it: the last dot, not a name's leading one.
        const size_t dot = path.rfind('.');
        if (dot == std::string::npos || dot <= nameAt || std::string_view(path).substr(dot) != kExtension) continue;
        files.push_back({path, nameAt});
    }
    // In the order paths compare (folder by folder: a separator sorts before any other byte), so
    // the first of two same-named files is the one it always was.
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
        const size_t n = std::min(a.path.size(), b.path.size());
        for (size_t i = 0; i < n; ++i) {
            const int x = a.path[i] == '/' ? -1 : static_cast<unsigned char>(a.path[i]);
            const int y = b.path[i] == '/' ? -1 : static_cast<unsigned char>(b.path[i]);
            if (x != y) return x < y;
        }
        return a.path.size() < b.path.size();
    });
    for (const File& f : files) {
        std::string stem = f.path.substr(f.nameAt, f.path.size() - kExtension.size() - f.nameAt);
        auto [pos, inserted] = out.emplace(std::move(stem), f.path);
        if (!inserted) Log::Warning("two files in " + folder + " are named " + pos->first + "; using " + pos->second);
    }
    return out;
}

std::string CheckDataPath(const std::string& path) {
    if (path.empty()) return {};
    fs::path p(path);
    bool climbs = false;
    for (auto& part : p)
        if (part == "..") climbs = true;
    if (p.has_root_path() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos || climbs)
        return "file path " + path + " leaves the assets folder; refused";
    return {};
}

std::shared_ptr<const Json> ReadJsonFile(const std::string& path) {
    std::string error;
    auto j = ParseFile(path, error);
    if (!j) Log::Error(error);
    return j;
}

std::shared_ptr<const Json> CachedJsonFile(const std::string& path, std::string& error) { return Parsed(path, error); }

std::shared_ptr<const Json> TemplateJson(const std::string& name) {
    EnsureScanned();
    auto it = I().templates.find(name);
    return it == I().templates.end() ? nullptr : Parsed(it->second);
}

std::shared_ptr<const Json> SceneJson(const std::string& name) {
    EnsureScanned();
    auto it = I().scenes.find(name);
    return it == I().scenes.end() ? nullptr : Parsed(it->second);
}

GameObject* Instantiate(const std::string& templateName, Transform* parent) {
    Runtime& rt = Runtime::Get();
    bool outer = !rt.deferActivation;
    Builder b(templateName);
    b.depth = -1;  // the template's root node is the first level
    GameObject* go = b.BuildTemplate(templateName, parent ? parent->gameObject() : nullptr);
    if (!go) return nullptr;
    if (parent) {
        // Keep the template's local pose under the new parent.
        Builder::SetScene(go, parent->gameObject()->scene().handle);
    }
    if (outer) rt.ActivateTree(go);
    return go;
}

GameObject* Instantiate(const std::string& templateName, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    Runtime& rt = Runtime::Get();
    bool outer = !rt.deferActivation;
    rt.deferActivation = true;
    GameObject* go = Instantiate(templateName, parent);
    rt.deferActivation = !outer;
    if (!go) return nullptr;
    go->transform()->SetPositionAndRotation(position, rotation);
    if (outer) rt.ActivateTree(go);
    return go;
}

GameObject* CopyTree(const GameObject* source, const std::string& file, int sceneHandle) {
    if (!CopiesExactly(source)) {
        Json list = Json::array();
        WriteTree(source, list.emplace_back());  // written in place: the tree is not copied
        std::vector<GameObject*> roots = BuildObjects(list, file, sceneHandle);
        return roots.empty() ? nullptr : roots.front();
    }
    Runtime& rt = Runtime::Get();
    bool outer = !rt.deferActivation;
    rt.deferActivation = true;
    Builder b(file);
    b.scene = sceneHandle;
    {
        LoadContext::Scope s(b.ctx, "objects[", 0);
        b.CopyNode(source, nullptr);
    }
    b.ResolveAll();
    for (GameObject* r : b.roots) Builder::SetScene(r, sceneHandle);
    rt.deferActivation = !outer;
    if (outer) rt.ActivateTrees(b.roots);
    return b.roots.empty() ? nullptr : b.roots.front();
}

std::vector<GameObject*> BuildObjects(const Json& objects, const std::string& file, int sceneHandle) {
    Runtime& rt = Runtime::Get();
    bool outer = !rt.deferActivation;
    rt.deferActivation = true;
    Builder b(file);
    b.scene = sceneHandle;
    if (!objects.is_array()) {
        b.ctx.Report("\"objects\" must be a list");
    } else {
        for (size_t i = 0; i < objects.size(); ++i) {
            LoadContext::Scope s(b.ctx, "objects[", i);
            b.Build(objects[i], nullptr);
        }
    }
    b.ResolveAll();
    for (GameObject* r : b.roots) Builder::SetScene(r, sceneHandle);
    rt.deferActivation = !outer;
    if (outer) rt.ActivateTrees(b.roots);
    return b.roots;
}

const void* LoadDataRaw(const std::string& name, const TypeInfo& type, bool reportMissing) {
    auto found = I().dataAssets.find(name);
    if (found != I().dataAssets.end()) {
        if (found->second.type != &type && !found->second.type->IsA(type)) {
            Log::ErrorOnce("datatype:" + name, "data asset " + name + " is a " + found->second.type->name +
                                                   ", not a " + type.name);
            return nullptr;
        }
        return found->second.record.get();
    }
    EnsureScanned();
    auto it = I().data.find(name);
    if (it == I().data.end()) {
        if (reportMissing) Log::ErrorOnce("nodata:" + name, "missing data asset: " + name);
        return nullptr;
    }
    auto json = Parsed(it->second);
    if (!json || !CheckFormat(*json, it->second)) return nullptr;
    const TypeInfo* actual = &type;
    if (json->contains("type") && (*json)["type"].is_string()) {
        const TypeInfo* named = TypeRegistry::Find((*json)["type"].get<std::string>());
        if (!named || !named->IsA(type)) {
            Log::ErrorOnce("datatype:" + name, "data asset " + name + " is not a " + type.name);
            return nullptr;
        }
        actual = named;
    }
    if (!actual->create) {
        Log::ErrorOnce("datatype:" + name, "data asset type " + actual->name + " cannot be made");
        return nullptr;
    }
    void* rec = actual->create();
    LoadContext ctx;
    ctx.file = it->second;
    ReadRecordFields(*actual, rec, *json, ctx);
    I().dataAssets[name] = {actual, actual->destroy ? std::shared_ptr<void>(rec, actual->destroy)
                                                    : std::shared_ptr<void>(rec, [](void*) {})};
    return rec;
}

std::vector<const void*> LoadAllRaw(const std::string& folder, const TypeInfo& type) {
    EnsureScanned();
    std::vector<const void*> out;
    fs::path base = fs::path(I().root) / "data" / folder;
    for (auto& [name, path] : I().data) {
        fs::path p(path);
        auto rel = p.lexically_relative(base);
        if (rel.empty() || rel.begin()->string() == "..") continue;
        auto json = Parsed(path);
        if (!json) continue;
        if (json->contains("type") && (*json)["type"].is_string()) {
            const TypeInfo* named = TypeRegistry::Find((*json)["type"].get<std::string>());
            if (!named || !named->IsA(type)) continue;
        }
        if (const void* rec = LoadDataRaw(name, type)) out.push_back(rec);
    }
    return out;
}

namespace {
// Background parse, handed over (and waited for) at the next frame start, so runs stay reproducible.
struct PendingTemplate {
    AssetRequestPtr request;
    Workers::Job worker;
    // A run may end with a parse in flight: it is waited for.
    ~PendingTemplate() { worker.Wait(); }
};

class AssetLoader final : public System {
public:
    AssetLoader() { Runtime::Get().AddSystem(this); }
    int Order() const override { return -100; }
    // Requests still parsing complete now; what the queue hands over for them later finds them gone.
    void OnReset() override {
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& p : pending) {
            p->worker.Wait();
            p->request->Complete();
        }
    }
    void Add(AssetRequestPtr r, const std::string& path) {
        auto p = std::make_shared<PendingTemplate>();
        p->request = r;
        pending_.push_back(p);
        std::weak_ptr<PendingTemplate> weak = p;
        std::function<void()> parsed = [this, weak] {
            auto p = weak.lock();
            if (!p) return;
            p->worker.Wait();
            pending_.erase(std::find(pending_.begin(), pending_.end(), p));
            p->request->Complete();
        };
        if (path.empty()) {
            // Nothing to parse: the request completes at the next frame start all the same.
            MainThreadQueue::Working working(MainThreadQueue::Begin("the template " + r->name, true));
            MainThreadQueue::Enqueue(std::move(parsed));
            return;
        }
        MainThreadQueue::Hold hold = MainThreadQueue::Begin("the parse of the template " + r->name, true);
        p->worker = Workers::Run([path, hold = std::move(hold), parsed = std::move(parsed)]() mutable {
            MainThreadQueue::Working working(std::move(hold));
            Parsed(path);
            MainThreadQueue::Enqueue(std::move(parsed));
        });
    }

private:
    std::vector<std::shared_ptr<PendingTemplate>> pending_;
};

AssetLoader& Loader() {
    static AssetLoader loader;
    return loader;
}
}  // namespace

AssetRequestPtr LoadTemplateAsync(const std::string& templateName) {
    EnsureScanned();
    auto r = std::make_shared<AssetRequest>();
    r->name = templateName;
    auto it = I().templates.find(templateName);
    r->found = it != I().templates.end();
    if (!r->found) Log::Error("missing template: " + templateName);
    Loader().Add(r, r->found ? it->second : std::string());
    return r;
}

}  // namespace Assets

void FieldCodec<TemplateRef>::Write(const TemplateRef& v, Json& out, const WriteContext&) {
    if (v.name.empty()) out = nullptr;
    else out = v.name;
}

void FieldCodec<TemplateRef>::Read(TemplateRef& out, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) return ctx.Report("expected a template name, found " + JsonTypeName(j));
    out.name = j.get<std::string>();
    if (!Assets::TemplateExists(out.name)) return ctx.Report("missing template " + out.name);
    // Spawning a template from inside itself grows without end, one frame at a time.
    if (ctx.building && ctx.building(out.name)) {
        ctx.Report("template " + out.name + " would spawn itself from inside; left out");
        out = {};
    }
}

}  // namespace engine
