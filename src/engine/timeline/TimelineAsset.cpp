/*
 * Turns timeline JSON into tracks whose clips, keys and signals are sorted by time, and answers
 * what a track shows at a given time. Load finds a name's file in a folder index, parses it with
 * FromJson and keeps the result in one shared cache tied to the current asset root. FromJson hands
 * each track to the reader for its kind. Those readers report a bad element through the
 * LoadContext, skip it and carry on, so one mistake does not lose the whole timeline. ClipAt and
 * the Sample methods depend on the sorting done at the end of each reader.
 */
#include "engine/timeline/TimelineAsset.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"

#include <algorithm>
#include <map>


namespace engine {

namespace {
// The index and the parsed assets live and die together: both belong to indexedRoot and are
// emptied when that root changes.
struct Cache {
    std::string indexedRoot;
    bool indexed = false;
    std::map<std::string, std::string> paths;  // name -> file
    // A null value marks a file that could not be read, so Load returns null for it without
    // touching the disk again.
    std::map<std::string, std::shared_ptr<const TimelineAsset>> loaded;
};
// A function-local static is built on first use, so a lookup made during static initialisation
// still finds a constructed cache.
Cache& C() {
    static Cache c;
    return c;
}

// Rebuilds the index on first use, after ClearCache, or when the asset root has changed. Parsed
// assets are dropped too, because the same name may now lead to another file.
void EnsureIndex() {
    Cache& c = C();
    if (c.indexed && c.indexedRoot == Assets::Root()) return;
    c.indexed = true;
    c.indexedRoot = Assets::Root();
    c.paths.clear();
    c.loaded.clear();
    c.paths = Assets::IndexFolder("timelines");
}

// Returns false both when the key is absent and when its value is bad, but reports only the
// second. In either case out is untouched, so the caller's default stands.
bool ReadTime(const Json& j, const char* key, double& out, LoadContext& ctx) {
    if (!j.contains(key)) return false;
    LoadContext::Scope s(ctx, key);
    const Json& v = j[key];
    // The type test must come first, since the JSON library throws when a non-number is read as a
    // double.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
        ctx.Report("expected a time of 0 or more seconds");
        return false;
    }
    out = v.get<double>();
    return true;
}

// Picks the value type from the JSON type. Integers are tested before numbers in general because
// an integer passes both tests: 3 is stored as an int, 3.0 as a float.
bool ReadArgument(const Json& v, Value& out, LoadContext& ctx) {
    if (v.is_boolean()) out = v.get<bool>();
    else if (v.is_number_integer()) out = v.get<int>();
    else if (v.is_number()) out = v.get<float>();
    else if (v.is_string()) out = v.get<std::string>();
    else if (v.is_array() && v.size() == 3) {
        Vector3 p{0, 0, 0};
        ReadField(p, v, ctx);
        out = p;
    } else if (v.is_null()) out = Value{};
    else {
        ctx.Report("a signal argument must be a bool, number, string or [x, y, z]");
        return false;
    }
    return true;
}

// Matches names exactly, including case. A missing key is silently accepted, while a wrong type or
// unknown name is reported; in all three cases out keeps its default.
template <class E>
void ReadEnum(const Json& j, const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names,
              LoadContext& ctx) {
    if (!j.contains(key)) return;
    LoadContext::Scope s(ctx, key);
    if (!j[key].is_string()) return ctx.Report("expected a name");
    std::string v = j[key].get<std::string>();
    for (auto& [n, e] : names)
        if (v == n) {
            out = e;
            return;
        }
    ctx.Report("unknown name " + v);
}

// Reads the clips of activation and camera tracks. A clip is added only once all its required
// parts have passed, so ClipAt never meets a half-read one.
void ReadClips(const Json& t, TimelineTrack& track, LoadContext& ctx) {
    if (!t.contains("clips")) return;
    LoadContext::Scope s(ctx, "clips");
    const Json& list = t["clips"];
    if (!list.is_array()) return ctx.Report("expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope e(ctx, "[", i);
        const Json& c = list[i];
        if (!c.is_object()) {
            ctx.Report("expected a clip object");
            continue;
        }
        TimelineClip clip;
        ReadTime(c, "start", clip.start, ctx);
        double length = 0;
        // "end" wins when both are given, and "duration" is tried when "end" is missing or
        // invalid. A start of 1 with a duration of 2 gives an end of 3.
        if (ReadTime(c, "end", clip.end, ctx)) {
        } else if (ReadTime(c, "duration", length, ctx)) {
            clip.end = clip.start + length;
        } else {
            ctx.Report("a clip needs an \"end\" or a \"duration\"");
            continue;
        }
        // Also rejects zero length: a duration of 0 passes ReadTime, but end then equals start.
        if (clip.end <= clip.start) {
            ctx.Report("a clip must end after it starts");
            continue;
        }
        if (track.kind == TimelineTrackKind::Camera) {
            if (c.contains("camera") && c["camera"].is_string()) clip.camera = c["camera"].get<std::string>();
            else {
                ctx.Report("a camera clip needs a \"camera\" binding name");
                continue;
            }
            double blend = 0;
            if (ReadTime(c, "blendIn", blend, ctx)) clip.blendIn = static_cast<float>(blend);
        }
        track.clips.push_back(clip);
    }
    // ClipAt stops at the first clip that starts too late, so the order matters. A stable sort
    // keeps file order for equal starts, which lets the clip written later win.
    std::stable_sort(track.clips.begin(), track.clips.end(),
                     [](const TimelineClip& a, const TimelineClip& b) { return a.start < b.start; });
}

// Splits each key into separate position and rotation lists, so a key may carry just one of them
// and the other channel blends straight across it.
void ReadKeys(const Json& t, TimelineTrack& track, LoadContext& ctx) {
    ReadEnum(t, "interpolation", track.interpolation,
             {{"linear", KeyInterpolation::Linear}, {"smooth", KeyInterpolation::Smooth}, {"step", KeyInterpolation::Step}},
             ctx);
    if (t.contains("space")) {
        LoadContext::Scope s(ctx, "space");
        std::string v = t["space"].is_string() ? t["space"].get<std::string>() : "";
        if (v == "world") track.worldSpace = true;
        else if (v == "local") track.worldSpace = false;
        else ctx.Report("expected \"local\" or \"world\"");
    }
    if (!t.contains("keys")) return;
    LoadContext::Scope s(ctx, "keys");
    const Json& list = t["keys"];
    if (!list.is_array()) return ctx.Report("expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope e(ctx, "[", i);
        const Json& k = list[i];
        double time = 0;
        if (!k.is_object() || !ReadTime(k, "time", time, ctx)) {
            ctx.Report("a key needs a \"time\"");
            continue;
        }
        if (k.contains("position")) {
            LoadContext::Scope p(ctx, "position");
            float v[3];
            if (ReadFloats(k["position"], v, 3, 3, "xyz")) track.positionKeys.push_back({time, {v[0], v[1], v[2]}});
            else ctx.Report("expected [x, y, z]");
        }
        if (k.contains("rotation")) {
            LoadContext::Scope p(ctx, "rotation");
            const Json& r = k["rotation"];
            float e[3];
            // An array means Euler angles, while an object always goes to the quaternion branch
            // below, starting from identity.
            if (r.is_array() && ReadFloats(r, e, 3, 3, "xyz")) {
                track.rotationKeys.push_back({time, Euler(e[0], e[1], e[2])});
            } else if (r.is_object()) {
                Quaternion q(1, 0, 0, 0);
                ReadField(q, r, ctx);
                // Hand-written components are rarely of unit length, and slerp expects unit
                // quaternions.
                track.rotationKeys.push_back({time, glm::normalize(q)});
            } else {
                ctx.Report("expected Euler angles [x, y, z]");
            }
        }
    }
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // KeyBefore does a binary search and needs this order. Keys with equal times keep file order,
    // which allows a jump: with two keys at 2, times just below 2 approach the first, and 2 itself
    // starts from the second.
    std::stable_sort(track.positionKeys.begin(), track.positionKeys.end(), byTime);
    std::stable_sort(track.rotationKeys.begin(), track.rotationKeys.end(), byTime);
}

// A signal must have a time and a non-empty method. A bad component or argument is reported, but
// the signal is kept with that field at its default.
void ReadSignals(const Json& t, TimelineTrack& track, LoadContext& ctx) {
    if (!t.contains("signals")) return;
    LoadContext::Scope s(ctx, "signals");
    const Json& list = t["signals"];
    if (!list.is_array()) return ctx.Report("expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope e(ctx, "[", i);
        const Json& j = list[i];
        TimelineSignal sig;
        if (!j.is_object() || !ReadTime(j, "time", sig.time, ctx)) {
            ctx.Report("a signal needs a \"time\"");
            continue;
        }
        if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty()) {
            ctx.Report("a signal needs a \"method\"");
            continue;
        }
        sig.method = j["method"].get<std::string>();
        if (j.contains("component")) {
            if (j["component"].is_string()) sig.component = j["component"].get<std::string>();
            else ctx.Report("\"component\" must be a type name");
        }
        if (j.contains("arg")) {
            LoadContext::Scope a(ctx, "arg");
            ReadArgument(j["arg"], sig.argument, ctx);
        }
        if (j.contains("retroactive")) ReadField(sig.retroactive, j["retroactive"], ctx);
        if (j.contains("emitOnce")) ReadField(sig.emitOnce, j["emitOnce"], ctx);
        track.signals.push_back(std::move(sig));
    }
    std::stable_sort(track.signals.begin(), track.signals.end(),
                     [](const TimelineSignal& a, const TimelineSignal& b) { return a.time < b.time; });
}

// Maps the linear fraction between two keys to a blend weight. Step returns 0, which holds the
// earlier key's value until the next key is reached.
float Shape(float u, KeyInterpolation mode) {
    if (mode == KeyInterpolation::Step) return 0.f;
    // Eases in and out with zero slope at both keys: u of 0.25 gives 0.0625 * 2.5 = 0.15625, and
    // 0.5 stays 0.5.
    if (mode == KeyInterpolation::Smooth) return u * u * (3.f - 2.f * u);
    return u;
}

// Index of the last key at or before t; -1 before the first.
template <class K>
int KeyBefore(const std::vector<K>& keys, double t) {
    // Finds the first key later than t and steps back one. With times 0, 2 and 4, t = 2 finds
    // index 2 and returns 1; t = -1 finds index 0 and returns -1.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const K& k) { return v < k.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}
}  // namespace

// A clip covers its start but not its end, and the last match wins. With clips 0 to 10 and 2 to 4,
// time 3 gives the second and time 5 gives the first again.
const TimelineClip* TimelineTrack::ClipAt(double t, double duration) const {
    const TimelineClip* found = nullptr;
    for (const TimelineClip& c : clips) {
        if (c.start > t) break;
        // A clip running to the very end holds at the end, so Hold keeps the last state.
        if (t < c.end || (t >= duration && c.end >= duration)) found = &c;
    }
    return found;
}

// Returns false with out untouched when there are no position keys. Outside the keyed range the
// first or last value is held rather than extrapolated.
bool TimelineTrack::SamplePosition(double t, Vector3& out) const {
    if (positionKeys.empty()) return false;
    int i = KeyBefore(positionKeys, t);
    if (i < 0) out = positionKeys.front().value;
    else if (i + 1 >= static_cast<int>(positionKeys.size())) out = positionKeys.back().value;
    else {
        const auto& a = positionKeys[i];
        const auto& b = positionKeys[i + 1];
        // For keys at 2 and 4, t = 2.5 gives 0.25. The lower bound on the gap keeps the divisor
        // above zero.
        float u = static_cast<float>((t - a.time) / std::max(b.time - a.time, 1e-9));
        out = a.value + (b.value - a.value) * Shape(Mathf::Clamp01(u), interpolation);
    }
    return true;
}

bool TimelineTrack::SampleRotation(double t, Quaternion& out) const {
    if (rotationKeys.empty()) return false;
    int i = KeyBefore(rotationKeys, t);
    if (i < 0) out = rotationKeys.front().value;
    else if (i + 1 >= static_cast<int>(rotationKeys.size())) out = rotationKeys.back().value;
    else {
        const auto& a = rotationKeys[i];
        const auto& b = rotationKeys[i + 1];
        float u = static_cast<float>((t - a.time) / std::max(b.time - a.time, 1e-9));
        // Slerp turns at an even rate along the shorter arc, and normalising removes rounding
        // drift. The rest mirrors SamplePosition.
        out = glm::normalize(glm::slerp(a.value, b.value, Shape(Mathf::Clamp01(u), interpolation)));
    }
    return true;
}

// The first track wins when names repeat. The pointer refers into tracks, so it lasts only as long
// as the asset and an unchanged vector.
const TimelineTrack* TimelineAsset::FindTrack(const std::string& trackName) const {
    for (const auto& t : tracks)
        if (t.name == trackName) return &t;
    return nullptr;
}

// Never returns null: a root that is not an object gives an empty asset with duration 0. Callers
// must look at the log, not the pointer, to learn of malformed content.
std::shared_ptr<TimelineAsset> TimelineAsset::FromJson(const Json& j, const std::string& name,
                                                       const std::string& file) {
    auto asset = std::make_shared<TimelineAsset>();
    asset->name = name;
    asset->file = file;
    LoadContext ctx;
    ctx.file = file;
    if (!j.is_object()) {
        ctx.Report("a timeline must be an object with \"tracks\"");
        return asset;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "duration" && it.key() != "tracks" && it.key() != "$comment") {
            LoadContext::Scope s(ctx, it.key());
            ctx.Report("unknown timeline key");
        }
    // -1 stands for "not given". ReadTime accepts no negative number and leaves the variable alone
    // on failure, so an explicit 0 can still be told apart.
    double explicitDuration = -1;
    ReadTime(j, "duration", explicitDuration, ctx);
    if (j.contains("tracks")) {
        LoadContext::Scope s(ctx, "tracks");
        const Json& list = j["tracks"];
        if (!list.is_array()) ctx.Report("expected a list");
        else
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope e(ctx, "[", i);
                const Json& t = list[i];
                if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) {
                    ctx.Report("a track needs a \"name\"");
                    continue;
                }
                TimelineTrack track;
                track.name = t["name"].get<std::string>();
                std::string type = t.contains("type") && t["type"].is_string() ? t["type"].get<std::string>() : "";
                if (type == "activation") track.kind = TimelineTrackKind::Activation;
                else if (type == "transform") track.kind = TimelineTrackKind::Transform;
                else if (type == "signal") track.kind = TimelineTrackKind::Signal;
                else if (type == "camera") track.kind = TimelineTrackKind::Camera;
                else {
                    // Without a known kind no reader applies, so the whole track is dropped.
                    LoadContext::Scope ts(ctx, "type");
                    ctx.Report("unknown track type \"" + type + "\" (activation, transform, signal, camera)");
                    continue;
                }
                if (t.contains("muted")) ReadField(track.muted, t["muted"], ctx);
                if (track.kind == TimelineTrackKind::Activation)
                    ReadEnum(t, "postPlayback", track.postPlayback,
                             {{"Active", ActivationPostPlayback::Active},
                              {"Inactive", ActivationPostPlayback::Inactive},
                              {"Revert", ActivationPostPlayback::Revert},
                              {"LeaveAsIs", ActivationPostPlayback::LeaveAsIs}},
                             ctx);
                if (track.kind == TimelineTrackKind::Activation || track.kind == TimelineTrackKind::Camera)
                    ReadClips(t, track, ctx);
                if (track.kind == TimelineTrackKind::Transform) ReadKeys(t, track, ctx);
                if (track.kind == TimelineTrackKind::Signal) ReadSignals(t, track, ctx);
                asset->tracks.push_back(std::move(track));
            }
    }
    double end = 0;
    for (const auto& t : asset->tracks) {
        // Clips are ordered by start, so the last one need not end last: clips 0 to 10 and 2 to 4
        // must give 10. Keys and signals are ordered by their own time, so their last element is
        // enough.
        for (const auto& c : t.clips) end = std::max(end, c.end);
        if (!t.positionKeys.empty()) end = std::max(end, t.positionKeys.back().time);
        if (!t.rotationKeys.empty()) end = std::max(end, t.rotationKeys.back().time);
        if (!t.signals.empty()) end = std::max(end, t.signals.back().time);
    }
    // An explicit duration wins even when it is shorter than the content.
    asset->duration = explicitDuration >= 0 ? explicitDuration : end;
    return asset;
}

// Tells only that a file of this name is indexed. Load may still return null if that file cannot
// be read.
bool TimelineAsset::Exists(const std::string& name) {
    EnsureIndex();
    return C().paths.count(name) > 0;
}

// Looks in the parsed assets first, then in the index, and reads the file last. Callers share one
// const asset per name.
std::shared_ptr<const TimelineAsset> TimelineAsset::Load(const std::string& name) {
    EnsureIndex();
    Cache& c = C();
    if (auto it = c.loaded.find(name); it != c.loaded.end()) return it->second;
    auto p = c.paths.find(name);
    if (p == c.paths.end()) {
        Log::ErrorOnce("timeline:" + name, "missing timeline asset " + name + " (assets/timelines/" + name + ".json)");
        return nullptr;
    }
    auto json = Assets::ReadJsonFile(p->second);
    if (!json) {
        c.loaded[name] = nullptr;  // reported once; not read again
        return nullptr;
    }
    // Content errors do not prevent caching, so a malformed but parseable file is reported on its
    // first load only.
    std::shared_ptr<const TimelineAsset> asset = FromJson(*json, name, p->second);
    c.loaded[name] = asset;
    return asset;
}

// The next lookup rebuilds the index and reads files afresh. Callers still holding a shared
// pointer keep their old asset.
void TimelineAsset::ClearCache() {
    C().indexed = false;
    C().paths.clear();
    C().loaded.clear();
}

}  // namespace engine
