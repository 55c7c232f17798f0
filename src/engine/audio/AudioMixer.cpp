/*
 * Builds mixers from data assets and works out the gain of their groups. Load or Create puts each
 * mixer in a shared map by name, and the mixer owns its groups, which point back to it and to
 * their parents. SetFloat changes an exposed parameter in decibels; nothing is cached from it, so
 * the next Gain call sums the parameters of each group up the tree and multiplies the results.
 */
#include "engine/audio/AudioMixer.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Json.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

SKY_DEFINE_RECORD(AudioMixerGroupData) {
    r.Field("name", &AudioMixerGroupData::name);
    r.Field("parent", &AudioMixerGroupData::parent);
}

SKY_DEFINE_RECORD(AudioMixerParameter) {
    r.Field("name", &AudioMixerParameter::name);
    r.Field("group", &AudioMixerParameter::group);
    r.Field("value", &AudioMixerParameter::value);
}

SKY_DEFINE_RECORD(AudioMixerAsset) {
    r.Field("groups", &AudioMixerAsset::groups);
    r.Field("parameters", &AudioMixerAsset::parameters);
}

namespace {
std::map<std::string, std::unique_ptr<AudioMixer>>& Mixers() {
    static std::map<std::string, std::unique_ptr<AudioMixer>> m;
    return m;
}
// The floor counts as true silence: -80 dB gives 0 rather than 0.0001. Above it, 0 dB gives 1 and
// -20 dB gives 0.1.
float DbToGain(float db) { return db <= AudioMixer::kMinDb ? 0.f : std::pow(10.f, db / 20.f); }
}  // namespace

// Multiplies linear gains from this group up to its root. With SFX and its parent Master both at
// -20 dB the result is 0.1 * 0.1 = 0.01, and one silent ancestor silences the whole branch.
float AudioMixerGroup::Gain() const {
    float g = 1.f;
    for (const AudioMixerGroup* at = this; at; at = at->parent)
        if (at->audioMixer) g *= DbToGain(at->audioMixer->GroupVolumeDb(at));
    return g;
}

std::string AudioMixerGroup::Path() const { return (audioMixer ? audioMixer->name : std::string()) + "/" + name; }

AudioMixer* AudioMixer::Create(const std::string& mixerName, const AudioMixerAsset& data) {
    auto m = std::make_unique<AudioMixer>();
    m->name = mixerName;
    for (const auto& g : data.groups) {
        // The first group of a name wins, which keeps FindGroup unambiguous.
        if (g.name.empty() || m->FindGroup(g.name)) {
            Log::WarningOnce("mixergroup:" + mixerName + ":" + g.name,
                             "mixer " + mixerName + ": group without a name or named twice: " + g.name);
            continue;
        }
        auto group = std::make_unique<AudioMixerGroup>();
        group->name = g.name;
        group->audioMixer = m.get();
        // Groups are held by unique_ptr, so their addresses survive the vector growing and can
        // serve as parent links.
        m->groups_.push_back(std::move(group));
    }
    // Parents once every group exists, so the order in data does not matter.
    for (const auto& g : data.groups) {
        if (g.parent.empty()) continue;
        AudioMixerGroup* child = m->FindGroup(g.name);
        AudioMixerGroup* parent = m->FindGroup(g.parent);
        bool cycle = false;
        // Climbs from the proposed parent and looks for the child. If A already has parent B,
        // giving B the parent A visits A, then B, and is refused; so is a group naming itself.
        // Refusing every loop here is what lets this walk and the ones in Gain and
        // FindMatchingGroups end.
        for (AudioMixerGroup* p = parent; p; p = p->parent) cycle |= p == child;
        if (!child || !parent || cycle) {
            Log::WarningOnce("mixerparent:" + mixerName + ":" + g.name,
                             "mixer " + mixerName + ": group " + g.name + " has a bad parent " + g.parent);
            continue;
        }
        child->parent = parent;
    }
    for (const auto& p : data.parameters) {
        if (p.name.empty() || !m->FindGroup(p.group)) {
            Log::WarningOnce("mixerparam:" + mixerName + ":" + p.name,
                             "mixer " + mixerName + ": parameter " + p.name + " names no group of the mixer");
            continue;
        }
        // Clamped before it is stored as both initial and current value, so a reset also lands
        // within range: 30 becomes 20, and a non-finite value becomes 0.
        float v = std::clamp(std::isfinite(p.value) ? p.value : 0.f, kMinDb, kMaxDb);
        m->params_[p.name] = {p.group, v, v};
    }
    // Taken before the move, which leaves m empty.
    AudioMixer* raw = m.get();
    Mixers()[mixerName] = std::move(m);
    return raw;
}

AudioMixer* AudioMixer::Load(const std::string& assetName) {
    auto it = Mixers().find(assetName);
    if (it != Mixers().end()) return it->second.get();
    const AudioMixerAsset* data = Assets::LoadData<AudioMixerAsset>(assetName);
    // A failed load stores no mixer, so a later call asks Assets again.
    if (!data) return nullptr;
    return Create(assetName, *data);
}

AudioMixerGroup* AudioMixer::FindGroupByPath(const std::string& path) {
    auto slash = path.find('/');
    // Splits at the first slash only: "Main/A/B" looks in mixer Main for a group named "A/B".
    if (slash != std::string::npos) {
        AudioMixer* m = Load(path.substr(0, slash));
        return m ? m->FindGroup(path.substr(slash + 1)) : nullptr;
    }
    // A bare name loads nothing. Mixers are searched in name order and the first match wins.
    for (auto& [n, m] : Mixers())
        if (AudioMixerGroup* g = m->FindGroup(path)) return g;
    return nullptr;
}

void AudioMixer::ResetAll() {
    for (auto& [n, m] : Mixers()) m->ResetParameters();
}

void AudioMixer::ClearAll() { Mixers().clear(); }

void AudioMixer::ResetParameters() {
    for (auto& [n, p] : params_) p.value = p.initial;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& valueDb) const {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    valueDb = it->second.value;
    return true;
}

bool AudioMixer::SetFloat(const std::string& parameter, float valueDb) {
    auto it = params_.find(parameter);
    if (it == params_.end()) {
        Log::WarningOnce("mixerset:" + name + ":" + parameter, "mixer " + name + " exposes no parameter " + parameter);
        return false;
    }
    // NaN is refused up front because std::clamp would let it through; infinities pass and are
    // clamped to the limits.
    if (std::isnan(valueDb)) {
        Log::Warning("mixer " + name + ": " + parameter + " refused a value that is not a number");
        return false;
    }
    it->second.value = std::clamp(valueDb, kMinDb, kMaxDb);
    return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
    auto it = params_.find(parameter);
    if (it == params_.end()) return false;
    it->second.value = it->second.initial;
    return true;
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& groupName) const {
    for (auto& g : groups_)
        if (g->name == groupName) return g.get();
    return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
    std::vector<AudioMixerGroup*> out;
    for (auto& g : groups_) {
        std::string path;
        // Puts each ancestor's name in front, so SFX under Master becomes "Master/SFX". Searching
        // for "Master" therefore finds its descendants as well.
        for (const AudioMixerGroup* at = g.get(); at; at = at->parent) path = at->name + (path.empty() ? "" : "/") + path;
        if (subPath.empty() || path.find(subPath) != std::string::npos) out.push_back(g.get());
    }
    return out;
}

float AudioMixer::GroupVolumeDb(const AudioMixerGroup* group) const {
    float db = 0;
    // Several parameters may drive one group, and their decibels add up before the clamp: 15 and
    // 10 make 25, which is held at 20. Parents are left to Gain.
    for (auto& [n, p] : params_)
        if (p.group == group->name) db += p.value;
    return std::clamp(db, kMinDb, kMaxDb);
}

// Only null clears the field; a wrong type or an unknown group is reported and leaves `out` as it
// was.
void FieldCodec<AudioMixerGroup*>::Read(AudioMixerGroup*& out, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    if (!j.is_string()) {
        ctx.Report("expected a mixer group \"Mixer/Group\", found " + JsonTypeName(j));
        return;
    }
    AudioMixerGroup* g = AudioMixer::FindGroupByPath(j.get<std::string>());
    if (!g) {
        ctx.Report("no mixer group " + j.get<std::string>());
        return;
    }
    out = g;
}

}  // namespace engine
