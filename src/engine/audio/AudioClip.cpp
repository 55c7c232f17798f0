/*
 * Keeps one table of sound clips by name and converts clip fields to and from JSON. Sound list
 * assets and Register fill the table; Find and Has first try the default list, once until Clear. A
 * field that names a clip shares the table's object, while a field that spells one out gets its
 * own object outside the table.
 */
#include "engine/audio/AudioClip.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Json.hpp"

#include <cmath>
#include <map>

namespace engine {

SKY_DEFINE_RECORD(AudioClip) {
    r.Field("name", &AudioClip::name);
    r.Field("length", &AudioClip::length);
    r.Field("file", &AudioClip::file, &Assets::CheckDataPath);
    r.Field("loadInBackground", &AudioClip::loadInBackground);
}

SKY_DEFINE_RECORD(SoundList) { r.Field("sounds", &SoundList::sounds); }

AudioClipPtr AudioClip::Create(const std::string& name, float lengthSeconds, const std::string& file) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    // Negative, infinite and NaN lengths all become 0: -2 gives 0, while 0.8 stays 0.8.
    c->length = std::isfinite(lengthSeconds) ? std::max(0.f, lengthSeconds) : 0.f;
    c->file = file;
    return c;
}

namespace AudioClips {
namespace {

struct Registry {
    std::map<std::string, AudioClipPtr> clips;
    bool defaultListTried = false;
};
Registry& R() {
    static Registry r;
    return r;
}

void TryDefaultList() {
    if (R().defaultListTried) return;
    // Set before the asset is looked for, so when there is no list the check still runs only once.
    R().defaultListTried = true;
    if (Assets::DataExists("SoundList")) LoadSoundList("SoundList");
}

}  // namespace

AudioClipPtr Find(const std::string& name) {
    if (name.empty()) return nullptr;
    TryDefaultList();
    auto it = R().clips.find(name);
    if (it != R().clips.end()) return it->second;
    Log::WarningOnce("audioclip:" + name, "missing sound clip: " + name);
    return nullptr;
}

bool Has(const std::string& name) {
    TryDefaultList();
    return R().clips.count(name) > 0;
}

int LoadSoundList(const std::string& assetName) {
    const SoundList* list = Assets::LoadData<SoundList>(assetName);
    if (!list) return 0;
    int n = 0;
    for (const AudioClip& c : list->sounds) {
        if (c.name.empty()) {
            Log::WarningOnce("soundlist:" + assetName + ":noname", "sound list " + assetName + " has a sound without a name");
            continue;
        }
        // Written as !(length > 0) so that NaN is caught too. The clip is still registered and
        // counted.
        if (!(c.length > 0) || !std::isfinite(c.length))
            Log::WarningOnce("soundlist:" + assetName + ":" + c.name,
                             "sound " + c.name + " of " + assetName + " has no length; it ends at once");
        // The table gets its own copy of the entry. A repeated name replaces the earlier clip, yet
        // both count in n.
        R().clips[c.name] = std::make_shared<AudioClip>(c);
        ++n;
    }
    return n;
}

void Register(AudioClipPtr clip) {
    if (!clip || clip->name.empty()) {
        Log::Error("audio clips: a clip without a name cannot be registered");
        return;
    }
    // std::move is only a cast, so clip->name is still readable when the key is looked up.
    R().clips[clip->name] = std::move(clip);
}

void Clear() {
    R().clips.clear();
    R().defaultListTried = false;
}

}  // namespace AudioClips

void FieldCodec<AudioClipPtr>::Write(const AudioClipPtr& v, Json& out, const WriteContext& ctx) {
    if (!v) return js::SetNull(out);
    // Has comes before Find so that an unknown name logs nothing. The pointers must match as well:
    // a different clip sharing a registered name is written in full, or its own length and file
    // would be lost.
    if (!v->name.empty() && AudioClips::Has(v->name) && AudioClips::Find(v->name) == v) return js::SetString(out, v->name);
    WriteFields(AudioClip::StaticType(), v.get(), out, ctx);
}

// After a report `out` keeps its earlier value; null and an empty string clear it.
void FieldCodec<AudioClipPtr>::Read(AudioClipPtr& out, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
    } else if (j.is_string()) {
        std::string n = j.get<std::string>();
        if (n.empty()) {
            out.reset();
            return;
        }
        if (!AudioClips::Has(n)) {
            ctx.Report("missing sound clip " + n);
            return;
        }
        out = AudioClips::Find(n);
    } else if (j.is_object()) {
        auto c = std::make_shared<AudioClip>();
        ReadRecordFields(AudioClip::StaticType(), c.get(), j, ctx);
        out = c;
    } else {
        ctx.Report("expected a sound clip name, found " + JsonTypeName(j));
    }
}

}  // namespace engine
