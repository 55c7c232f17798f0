#pragma once
// Sound clips by name, from the sound list data asset ("type": "SoundList"):
//   {"type": "SoundList", "sounds": [{"name": "Shot", "length": 0.8, "file": "sounds/shot.wav"}]}
// A clip's length is what the game clock plays; the file is only for a real audio device.
#include "engine/Reflect.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
    SKY_RECORD(AudioClip)
public:
    std::string name;
    float length = 0;   // seconds
    std::string file;   // path under assets/, optional
    bool loadInBackground = false;

    // A clip made in code (tests, generated sounds).
    static std::shared_ptr<const AudioClip> Create(const std::string& name, float lengthSeconds,
                                                   const std::string& file = {});
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

struct SoundList {
    SKY_RECORD(SoundList)
public:
    std::vector<AudioClip> sounds;
};

namespace AudioClips {

// The registered clip of that name; a missing name is reported once and gives null.
// The first look-up registers the data asset "SoundList" when there is one.
AudioClipPtr Find(const std::string& name);
// Whether a clip of the name is known (no report).
bool Has(const std::string& name);
// Registers every clip of a sound list asset; returns how many. Bad entries are reported and skipped.
int LoadSoundList(const std::string& assetName);
// Registers (or replaces) one clip.
void Register(AudioClipPtr clip);
// Forgets every clip (tests).
void Clear();

}  // namespace AudioClips

// Clip fields in data name a clip of the sound list, or give one inline.
template <>
struct FieldCodec<AudioClipPtr> {
    static constexpr FieldKind kKind = FieldKind::Asset;
    static void Read(AudioClipPtr& out, const Json& j, LoadContext& ctx);
    // The clip's name when it is the registered clip of that name, else the clip inline.
    static void Write(const AudioClipPtr& v, Json& out, const WriteContext& ctx);
};

}  // namespace engine
