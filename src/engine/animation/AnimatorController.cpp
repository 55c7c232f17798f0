/*
 * Turns animator controller JSON into AnimatorController objects and hands them out by asset name.
 * Load looks the name up in an index of the animators folder, reads the file, has FromJson run a
 * ControllerReader over it and keeps the result in a process-wide cache, so later loads of that
 * name share one object. The reader resolves names to indices as it goes, which fixes the order of
 * its passes: parameters come before layers, and within a layer the name comes before the states,
 * and the states before the default state and transitions. A problem in the data is reported and
 * the reading goes on, so a flawed file still gives a controller, though perhaps a partial one.
 */
#include "engine/animation/AnimatorController.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/animation/StateMachineBehaviour.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace engine {

namespace {
constexpr const char* kAnyState = "AnyState";

// Shared by Exists, Load and ClearCache. Both maps belong to the folder in `root` and are emptied
// together, so a loaded controller does not outlast the index it was found through.
struct Cache {
    std::string root;
    bool scanned = false;
    std::map<std::string, std::string> files;  // name -> path
    // A null value is a valid entry: it marks a file that could not be read.
    std::map<std::string, std::shared_ptr<const AnimatorController>> loaded;
};
// The function-local static is built on first use, so the cache does not depend on the
// initialisation order of other static objects.
Cache& C() {
    static Cache c;
    return c;
}

// Must run before `files` or `loaded` is used. It does nothing while the index is current, and
// rebuilds it after ClearCache or when the asset root has changed.
void EnsureIndex() {
    Cache& c = C();
    if (c.scanned && c.root == Assets::Root()) return;
    c.root = Assets::Root();
    c.scanned = true;
    c.files.clear();
    // The same asset name may stand for another file under the new root, so controllers read from
    // the old one must go too.
    c.loaded.clear();
    c.files = Assets::IndexFolder("animators");
}

// Formats a list position for the problem's place, so the third entry of a list shows as [2]. It
// is the position in the file, which can differ from the index in the controller once a bad entry
// has been skipped.
std::string Index(size_t i) { return "[" + std::to_string(i) + "]"; }

}  // namespace

// Names are compared exactly, and the first match wins. Of two layers with the same name, the
// later one can only be reached by index.
int AnimatorController::FindLayer(std::string_view layerName) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

// Reads one controller file; every problem is reported once with its place and left out.
struct ControllerReader {
    // A reference, not a copy: the controller has to outlive the reader, as it does in FromJson.
    AnimatorController& c;
    LoadContext ctx;

    ControllerReader(AnimatorController& controller, const std::string& file) : c(controller) { ctx.file = file; }

    // Reports keys of `j` that are not in `known`.
    void CheckKeys(const Json& j, std::initializer_list<const char*> known, const char* what) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Lets a data file carry notes in any object whose keys are checked here.
            if (it.key() == "$comment") continue;
            bool ok = false;
            for (const char* k : known)
                if (it.key() == k) ok = true;
            if (!ok) {
                // The scope adds the key to the reported place. An unknown key is only reported;
                // the object that holds it is still read.
                LoadContext::Scope s(ctx, it.key());
                ctx.Report(std::string("unknown field of ") + what);
            }
        }
    }

    // Returns true only when the key is there and its value fits the type. Otherwise `out` is
    // untouched, so callers put the default in it first and can ignore the result for optional
    // fields. False alone does not tell a missing key from a bad value; callers that care check
    // contains() first.
    template <class T>
    bool Get(const Json& j, const char* key, T& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        LoadContext::Scope s(ctx, key);
        // A value that does not fit is reported by the codec and the default stands.
        T value = out;
        // Reads into a copy, so that a value that turns out not to fit cannot leave `out` half
        // changed.
        ReadField(value, *it, ctx);
        if (!Fits(*it, value)) return false;
        out = value;
        return true;
    }

    // The Fits overloads judge the JSON value alone; the second argument only picks the overload
    // by its type.
    static bool Fits(const Json& j, const std::string&) { return j.is_string(); }
    static bool Fits(const Json& j, bool) { return j.is_boolean() || j.is_number_integer(); }
    static bool Fits(const Json& j, float) { return j.is_number(); }
    // A number written with a decimal point passes if it is whole: 3.0 casts to 3 and compares
    // equal, while 3.5 casts to 3 and is refused.
    static bool Fits(const Json& j, int) {
        return j.is_number_integer() ||
               (j.is_number() && j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>())));
    }
    // An array must hold exactly three numbers. An object is accepted as it is, its members being
    // left to the codec.
    static bool Fits(const Json& j, const Vector3&) {
        if (j.is_object()) return true;
        if (!j.is_array() || j.size() != 3) return false;
        for (auto& e : j)
            if (!e.is_number()) return false;
        return true;
    }
    // An enum may be given by name or as an integer. `e` only receives the parsed name and is
    // thrown away.
    template <class E>
        requires std::is_enum_v<E>
    static bool Fits(const Json& j, E) {
        E e{};
        return (j.is_string() && EnumFromString(j.get<std::string>(), e)) || j.is_number_integer();
    }

    void Read(const Json& root) {
        if (!root.is_object()) {
            ctx.Report("expected an animator controller object, found " + JsonTypeName(root));
            return;
        }
        CheckKeys(root, {"parameters", "layers", "bones", "type"}, "an animator controller");
        // Parameters go first because speedParameter and transition conditions look them up by
        // name while the layers are read. Read later, they would make each of those references an
        // unknown parameter.
        if (auto it = root.find("parameters"); it != root.end()) {
            LoadContext::Scope s(ctx, "parameters");
            ReadParameters(*it);
        }
        if (auto it = root.find("bones"); it != root.end()) {
            LoadContext::Scope s(ctx, "bones");
            ReadBones(*it);
        }
        if (auto it = root.find("layers"); it != root.end()) {
            LoadContext::Scope s(ctx, "layers");
            if (!it->is_array()) {
                ctx.Report("expected a list of layers, found " + JsonTypeName(*it));
            } else {
                for (size_t i = 0; i < it->size(); ++i) {
                    LoadContext::Scope si(ctx, Index(i));
                    ReadLayer((*it)[i], i);
                }
            }
        }
        // Also reached when "layers" is missing, is not a list or holds no usable entry. The
        // controller is still handed back, so its users must cope with zero layers.
        if (c.layers.empty()) ctx.Report("the controller has no layers");
    }

    // A bad entry is skipped without leaving a gap, so indices count accepted parameters only. If
    // the second of three entries is bad, the third gets index 1.
    void ReadParameters(const Json& list) {
        if (!list.is_array()) return ctx.Report("expected a list of parameters, found " + JsonTypeName(list));
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope s(ctx, Index(i));
            const Json& p = list[i];
            if (!p.is_object()) {
                ctx.Report("expected a parameter object, found " + JsonTypeName(p));
                continue;
            }
            CheckKeys(p, {"name", "type", "default"}, "a parameter");
            AnimatorControllerParameter param;
            if (!Get(p, "name", param.name) || param.name.empty()) {
                ctx.Report("a parameter needs a name");
                continue;
            }
            if (!p.contains("type")) {
                ctx.Report("parameter " + param.name + " needs a type (Float, Int, Bool or Trigger)");
                continue;
            }
            // No report here, since the codec has already reported a value that does not fit.
            if (!Get(p, "type", param.type)) continue;
            param.nameHash = AnimatorStringToHash(param.name);
            // Duplicates are found by hash, the key that lookups use. The first entry stands and
            // the later one is dropped.
            if (c.FindParameter(param.nameHash) >= 0) {
                ctx.Report("parameter " + param.name + " is listed twice");
                continue;
            }
            switch (param.type) {
                case AnimatorControllerParameterType::Float: Get(p, "default", param.defaultFloat); break;
                case AnimatorControllerParameterType::Int: Get(p, "default", param.defaultInt); break;
                case AnimatorControllerParameterType::Bool: Get(p, "default", param.defaultBool); break;
                case AnimatorControllerParameterType::Trigger:
                    if (p.contains("default")) {
                        LoadContext::Scope sd(ctx, "default");
                        ctx.Report("a trigger has no default");
                    }
                    break;
            }
            // The size before the push is the index the parameter is about to get, so these two
            // lines must stay in this order.
            c.paramByHash_[param.nameHash] = static_cast<int>(c.parameters.size());
            c.parameters.push_back(std::move(param));
        }
    }

    void ReadBones(const Json& map) {
        if (!map.is_object()) return ctx.Report("expected an object of bone paths, found " + JsonTypeName(map));
        for (auto it = map.begin(); it != map.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            HumanBodyBones bone{};
            // LastBone parses as an enum name but is the size of the animator's bone array, not a
            // bone; as an index it would lie one past the end.
            if (!EnumFromString(it.key(), bone) || bone == HumanBodyBones::LastBone) {
                ctx.Report("unknown bone");
                continue;
            }
            Get(map, it.key().c_str(), c.bones[static_cast<size_t>(bone)]);
        }
    }

    // `index` is the layer's position in the JSON list and supplies the defaults: entry 0 is "Base
    // Layer" with weight 1, entry 2 is "Layer 2" with weight 0. The layer is filled in locally and
    // added to the controller at the end.
    void ReadLayer(const Json& j, size_t index) {
        if (!j.is_object()) return ctx.Report("expected a layer object, found " + JsonTypeName(j));
        CheckKeys(j, {"name", "weight", "ikPass", "blending", "defaultState", "states", "transitions"}, "a layer");
        AnimatorLayerData layer;
        layer.name = index == 0 ? "Base Layer" : "Layer " + std::to_string(index);
        layer.defaultWeight = index == 0 ? 1.f : 0.f;
        Get(j, "name", layer.name);
        // Only a report: the second layer is kept under the same name. The test works because this
        // layer is not in the controller yet.
        if (c.FindLayer(layer.name) >= 0) ctx.Report("two layers are named " + layer.name);
        // Only a weight from the file is clamped, so 1.5 becomes 1 and -0.2 becomes 0.
        if (Get(j, "weight", layer.defaultWeight)) layer.defaultWeight = Mathf::Clamp01(layer.defaultWeight);
        Get(j, "ikPass", layer.ikPass);
        Get(j, "blending", layer.blending);

        // States come before the default state and the transitions, because both of those are
        // stored as indices into layer.states.
        if (auto it = j.find("states"); it != j.end()) {
            LoadContext::Scope s(ctx, "states");
            if (!it->is_array()) {
                ctx.Report("expected a list of states, found " + JsonTypeName(*it));
            } else {
                for (size_t i = 0; i < it->size(); ++i) {
                    LoadContext::Scope si(ctx, Index(i));
                    ReadState((*it)[i], layer);
                }
            }
        }
        if (layer.states.empty()) ctx.Report("layer " + layer.name + " has no states");

        std::string def;
        if (Get(j, "defaultState", def)) {
            layer.defaultState = layer.FindState(AnimatorStringToHash(def));
            if (layer.defaultState < 0) {
                LoadContext::Scope s(ctx, "defaultState");
                ctx.Report("unknown state " + def + "; the first state is the default");
            }
        }
        // Covers a missing default as well as an unknown one. A layer without states keeps an
        // index below 0, which must not be used to index layer.states.
        if (layer.defaultState < 0 && !layer.states.empty()) layer.defaultState = 0;

        if (auto it = j.find("transitions"); it != j.end()) {
            LoadContext::Scope s(ctx, "transitions");
            if (!it->is_array()) {
                ctx.Report("expected a list of transitions, found " + JsonTypeName(*it));
            } else {
                for (size_t i = 0; i < it->size(); ++i) {
                    LoadContext::Scope si(ctx, Index(i));
                    ReadTransition((*it)[i], layer);
                }
            }
        }
        c.layers.push_back(std::move(layer));
    }

    // Every early return comes before the state is added, so a rejected state takes no index and
    // transitions that name it are left out as well.
    void ReadState(const Json& j, AnimatorLayerData& layer) {
        if (!j.is_object()) return ctx.Report("expected a state object, found " + JsonTypeName(j));
        CheckKeys(j,
                  {"name", "tag", "length", "speed", "speedParameter", "loop", "rootMotion", "events", "behaviours"},
                  "a state");
        AnimatorStateData st;
        if (!Get(j, "name", st.name) || st.name.empty()) return ctx.Report("a state needs a name");
        // A transition's "from" uses this word for any-state transitions, so a state of that name
        // could not be told apart there.
        if (st.name == kAnyState) return ctx.Report("the name AnyState is kept for any-state transitions");
        // Uses the layer name as already read from the file: state Run in layer "Base Layer" gets
        // the path "Base Layer.Run".
        st.fullPath = layer.name + "." + st.name;
        st.shortNameHash = AnimatorStringToHash(st.name);
        st.fullPathHash = AnimatorStringToHash(st.fullPath);
        if (layer.FindState(st.shortNameHash) >= 0) return ctx.Report("state " + st.name + " is listed twice");
        Get(j, "tag", st.tag);
        st.tagHash = AnimatorStringToHash(st.tag);
        // Read into a local first, so that a length of 0, below 0 or not finite is reported and
        // the state keeps its default length.
        float length = st.length;
        if (Get(j, "length", length)) {
            if (length > 0 && std::isfinite(length)) st.length = length;
            else {
                LoadContext::Scope s(ctx, "length");
                ctx.Report("a clip length must be above 0 seconds");
            }
        }
        // Unlike the length, the speed may be 0 or negative; it only has to be finite.
        float speed = st.speed;
        if (Get(j, "speed", speed)) {
            if (std::isfinite(speed)) st.speed = speed;
            else {
                LoadContext::Scope s(ctx, "speed");
                ctx.Report("expected a finite speed");
            }
        }
        std::string speedParam;
        if (Get(j, "speedParameter", speedParam)) {
            // Stored as a parameter index rather than a name, and only when the parameter is a
            // Float. In the other cases speedParameter keeps its default.
            int p = c.FindParameter(AnimatorStringToHash(speedParam));
            LoadContext::Scope s(ctx, "speedParameter");
            if (p < 0) ctx.Report("unknown parameter " + speedParam);
            else if (c.parameters[static_cast<size_t>(p)].type != AnimatorControllerParameterType::Float)
                ctx.Report("the speed parameter " + speedParam + " must be a Float");
            else st.speedParameter = p;
        }
        Get(j, "loop", st.loop);
        if (auto it = j.find("rootMotion"); it != j.end()) {
            LoadContext::Scope s(ctx, "rootMotion");
            if (!it->is_object()) {
                ctx.Report("expected {\"velocity\": [x, y, z], \"angularVelocity\": [x, y, z]}");
            } else {
                CheckKeys(*it, {"velocity", "angularVelocity"}, "root motion");
                // Two separate calls, so that a good velocity does not keep the angular velocity
                // from being read. Either one is enough for root motion, the other keeping its
                // default.
                bool a = Get(*it, "velocity", st.rootVelocity);
                bool b = Get(*it, "angularVelocity", st.rootAngularVelocity);
                st.hasRootMotion = a || b;
            }
        }
        if (auto it = j.find("events"); it != j.end()) {
            LoadContext::Scope s(ctx, "events");
            std::vector<AnimationEvent> events;
            ReadField(events, *it, ctx);
            for (size_t i = 0; i < events.size(); ++i) {
                AnimationEvent& e = events[i];
                if (e.functionName.empty()) continue;
                // Written as a negated comparison so that NaN, which fails every comparison, is
                // refused along with negative times. Times above 1 are accepted.
                if (!(e.time >= 0.f) || !std::isfinite(e.time)) {
                    LoadContext::Scope si(ctx, Index(i));
                    ctx.Report("an event time must be 0 or more (normalised)");
                    continue;
                }
                st.events.push_back(std::move(e));
            }
            // Stable, so events at the same time keep their file order: A at 0.5, B at 0.2 and C
            // at 0.5 become B, A, C.
            std::stable_sort(st.events.begin(), st.events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        if (auto it = j.find("behaviours"); it != j.end()) {
            LoadContext::Scope s(ctx, "behaviours");
            if (!it->is_array()) {
                ctx.Report("expected a list of behaviours, found " + JsonTypeName(*it));
            } else {
                for (size_t i = 0; i < it->size(); ++i) {
                    LoadContext::Scope si(ctx, Index(i));
                    ReadBehaviour((*it)[i], st);
                }
            }
        }
        // The state can be found by its short name or its full path, both leading to the same
        // index. The index is taken before the push, and states are not removed or reordered here
        // afterwards, so indices held by transitions stay valid.
        int index = static_cast<int>(layer.states.size());
        layer.stateByHash[st.shortNameHash] = index;
        layer.stateByHash[st.fullPathHash] = index;
        layer.states.push_back(std::move(st));
    }

    void ReadBehaviour(const Json& j, AnimatorStateData& st) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            return ctx.Report("a behaviour is {\"type\": \"TypeName\", ...fields}");
        std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->IsA(StateMachineBehaviour::StaticType())) {
            LoadContext::Scope s(ctx, "type");
            return ctx.Report("unknown state behaviour type " + typeName);
        }
        // The probe only shows that the type can be made and that its fields read well. It is not
        // stored; the entry keeps the type and the raw JSON from which each animator's own
        // instances are filled.
        auto probe = StateMachineBehaviour::Create(*type);
        if (!probe) {
            LoadContext::Scope s(ctx, "type");
            return ctx.Report("state behaviour type " + typeName + " cannot be made");
        }
        StateBehaviourEntry entry;
        entry.type = type;
        entry.fields = j;
        // Keeps the place in the file with the entry, as `ctx` has moved on by the time the fields
        // are read again.
        entry.where = ctx.Where();
        // Read once now so that field problems show at load; instances read them again.
        probe->LoadFields(j, ctx);
        st.behaviours.push_back(std::move(entry));
    }

    // Returns false after any problem that makes the condition unusable, and the caller then drops
    // the whole transition. Skipping just the condition would let the transition fire on fewer
    // tests than the data asks for.
    bool ReadCondition(const Json& j, AnimatorCondition& cond) {
        if (!j.is_object()) {
            ctx.Report("expected a condition object, found " + JsonTypeName(j));
            return false;
        }
        CheckKeys(j, {"parameter", "mode", "threshold"}, "a condition");
        std::string param;
        if (!Get(j, "parameter", param)) {
            ctx.Report("a condition needs a parameter");
            return false;
        }
        cond.parameter = c.FindParameter(AnimatorStringToHash(param));
        if (cond.parameter < 0) {
            LoadContext::Scope s(ctx, "parameter");
            ctx.Report("unknown parameter " + param);
            return false;
        }
        if (!j.contains("mode")) {
            ctx.Report("a condition needs a mode");
            return false;
        }
        if (!Get(j, "mode", cond.mode)) return false;
        // A missing threshold keeps the default, but one that is present and does not fit rejects
        // the condition.
        if (j.contains("threshold") && !Get(j, "threshold", cond.threshold)) return false;
        auto type = c.parameters[static_cast<size_t>(cond.parameter)].type;
        // If and IfNot go with Bool and Trigger, the remaining modes with Float and Int. With If
        // on a Float, boolish is false and modeBool is true, so the two differ and the condition
        // is refused.
        bool boolish = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
        bool modeBool = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
        if (boolish != modeBool) {
            LoadContext::Scope s(ctx, "mode");
            ctx.Report("mode " + EnumToString(cond.mode) + " does not fit parameter " + param + " of type " +
                       EnumToString(type));
            return false;
        }
        return true;
    }

    // Resolves both ends to state indices of this layer, so a transition cannot lead to another
    // layer. The early returns come before anything is stored, so a rejected transition leaves no
    // trace in the layer.
    void ReadTransition(const Json& j, AnimatorLayerData& layer) {
        if (!j.is_object()) return ctx.Report("expected a transition object, found " + JsonTypeName(j));
        CheckKeys(j,
                  {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration", "offset",
                   "interruptible", "canTransitionToSelf"},
                  "a transition");
        AnimatorTransition t;
        std::string from, to;
        if (!Get(j, "from", from)) return ctx.Report("a transition needs a source state (or AnyState) in \"from\"");
        if (!Get(j, "to", to)) return ctx.Report("a transition needs a destination state in \"to\"");
        if (from == kAnyState) {
            // From here on, a source of -1 means any state; a failed lookup has to return early
            // because it gives a negative index too.
            t.from = -1;
        } else {
            t.from = layer.FindState(AnimatorStringToHash(from));
            if (t.from < 0) {
                LoadContext::Scope s(ctx, "from");
                return ctx.Report("unknown state " + from + "; the transition is left out");
            }
        }
        t.to = layer.FindState(AnimatorStringToHash(to));
        // AnyState as a destination ends up here as well, since no state can have that name.
        if (t.to < 0) {
            LoadContext::Scope s(ctx, "to");
            return ctx.Report("unknown state " + to + "; the transition is left out");
        }
        if (auto it = j.find("conditions"); it != j.end()) {
            LoadContext::Scope s(ctx, "conditions");
            if (!it->is_array()) return ctx.Report("expected a list of conditions; the transition is left out");
            for (size_t i = 0; i < it->size(); ++i) {
                LoadContext::Scope si(ctx, Index(i));
                AnimatorCondition cond;
                if (!ReadCondition((*it)[i], cond)) return ctx.Report("the transition is left out");
                t.conditions.push_back(cond);
            }
        }
        Get(j, "hasExitTime", t.hasExitTime);
        Get(j, "exitTime", t.exitTime);
        // The negated test also catches NaN. Such durations become 0 without a report.
        if (Get(j, "duration", t.duration) && !(t.duration >= 0)) t.duration = 0;
        Get(j, "fixedDuration", t.fixedDuration);
        Get(j, "offset", t.offset);
        Get(j, "interruptible", t.interruptible);
        Get(j, "canTransitionToSelf", t.canTransitionToSelf);
        // Only a report; the transition is kept.
        if (t.from >= 0 && j.contains("canTransitionToSelf")) {
            LoadContext::Scope s(ctx, "canTransitionToSelf");
            ctx.Report("only any-state transitions use canTransitionToSelf");
        }
        // With neither an exit time nor a condition, nothing would say when the transition may
        // fire.
        if (!t.hasExitTime && t.conditions.empty())
            return ctx.Report("a transition needs conditions or an exit time; it is left out");
        // The transition is stored once in the layer. Its index goes either to the any-state list
        // or to the source state's list, each of which therefore keeps file order.
        int index = static_cast<int>(layer.transitions.size());
        layer.transitions.push_back(std::move(t));
        // Reads the stored copy through back(), because `t` has been moved from.
        if (layer.transitions.back().from < 0)
            layer.anyStateTransitions.push_back(index);
        else
            layer.states[static_cast<size_t>(layer.transitions.back().from)].transitions.push_back(index);
    }
};

// Never returns null: bad data gives a controller with whatever could be read. It does not touch
// the cache, so each call builds a new object.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& data, const std::string& file,
                                                                       const std::string& name) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name.empty() ? fs::path(file).stem().string() : name;
    c->file = file;
    ControllerReader reader(*c, file);
    reader.Read(data);
    return c;
}

// Looks only at the index and opens no file, so Load can still return null for a name that exists
// here.
bool AnimatorController::Exists(const std::string& assetName) {
    EnsureIndex();
    return C().files.count(assetName) != 0;
}

// Returns null when the name is not indexed or the file cannot be read. Otherwise callers share
// one const controller, so anything that changes per animator has to live in the Animator.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& assetName) {
    EnsureIndex();
    Cache& cache = C();
    // Also answers for files that failed before, by returning the stored null.
    if (auto it = cache.loaded.find(assetName); it != cache.loaded.end()) return it->second;
    auto f = cache.files.find(assetName);
    // Not stored in `loaded`, but the index is not scanned again either: a file added later is
    // found only after ClearCache or a change of root.
    if (f == cache.files.end()) {
        Log::ErrorOnce("animator-missing:" + assetName,
                       "no animator controller named " + assetName + " under " + cache.root + "/animators");
        return nullptr;
    }
    auto json = Assets::ReadJsonFile(f->second);
    if (!json) {
        Log::ErrorOnce("animator-unreadable:" + assetName, "animator controller " + f->second + " cannot be read");
        cache.loaded[assetName] = nullptr;  // not read again until the cache is cleared
        return nullptr;
    }
    auto c = FromJson(*json, f->second, assetName);
    // A controller with reported problems is cached like any other, so its file is not read and
    // reported again on each load.
    cache.loaded[assetName] = c;
    return c;
}

// The next Exists or Load scans the folder again. Animators that hold a controller keep it alive
// through their shared pointer and go on with the old data until they are given a new one.
void AnimatorController::ClearCache() {
    C().scanned = false;
    C().files.clear();
    C().loaded.clear();
}

}  // namespace engine
