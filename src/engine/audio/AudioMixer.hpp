#pragma once
// Mixers as data assets ("type": "AudioMixerAsset"): groups in a tree and exposed
// parameters, each the volume in decibels of one group.
//   {"type": "AudioMixerAsset",
//    "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master"}],
//    "parameters": [{"name": "SFXVolume", "group": "SFX", "value": 0}]}
#include "engine/Reflect.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioMixerGroupData {
    SKY_RECORD(AudioMixerGroupData)
public:
    std::string name;
    std::string parent;  // empty: under the mixer's root
};

struct AudioMixerParameter {
    SKY_RECORD(AudioMixerParameter)
public:
    std::string name;
    std::string group;  // whose volume it is
    float value = 0;    // dB
};

struct AudioMixerAsset {
    SKY_RECORD(AudioMixerAsset)
public:
    std::vector<AudioMixerGroupData> groups;
    std::vector<AudioMixerParameter> parameters;
};

class AudioMixer;

class AudioMixerGroup {
public:
    std::string name;
    AudioMixer* audioMixer = nullptr;
    AudioMixerGroup* parent = nullptr;
    // Linear gain of this group and its parents from the exposed volumes.
    float Gain() const;
    // "Mixer/Group".
    std::string Path() const;
};

class AudioMixer {
public:
    static constexpr float kMinDb = -80.f;
    static constexpr float kMaxDb = 20.f;

    std::string name;

    // The mixer of a data asset, made once and kept; null and an error when missing.
    static AudioMixer* Load(const std::string& assetName);
    // A mixer made in code (tests); replaces one of the same name.
    static AudioMixer* Create(const std::string& name, const AudioMixerAsset& data);
    // "Mixer/Group", or a group name searched in every loaded mixer.
    static AudioMixerGroup* FindGroupByPath(const std::string& path);
    // Every exposed value back to its data value (the runtime reset does this).
    static void ResetAll();
    // Forgets every mixer (tests). Groups held elsewhere dangle: only between tests.
    static void ClearAll();

    // False when the mixer has no such exposed parameter.
    bool GetFloat(const std::string& parameter, float& valueDb) const;
    // Clamped to -80..20 dB as the mixer does; false for an unknown parameter or a value that is not a number.
    bool SetFloat(const std::string& parameter, float valueDb);
    // Back to the data value.
    bool ClearFloat(const std::string& parameter);

    AudioMixerGroup* FindGroup(const std::string& groupName) const;
    // Groups whose path below the mixer contains `subPath` ("" or "Master" gives all under Master).
    std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& subPath) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }
    // Volume in dB a group gets from its exposed parameters (0 when none).
    float GroupVolumeDb(const AudioMixerGroup* group) const;
    void ResetParameters();

private:
    struct Param {
        std::string group;
        float initial = 0;
        float value = 0;
    };
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, Param> params_;
};

// Mixer group fields in data: "Mixer/Group" (the mixer asset is loaded by name).
template <>
struct FieldCodec<AudioMixerGroup*> {
    static constexpr FieldKind kKind = FieldKind::Asset;
    static void Read(AudioMixerGroup*& out, const Json& j, LoadContext& ctx);
    static void Write(AudioMixerGroup* v, Json& out, const WriteContext&) {
        if (v) js::SetString(out, v->Path());
        else js::SetNull(out);
    }
};

}  // namespace engine
