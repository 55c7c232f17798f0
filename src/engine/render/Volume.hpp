#pragma once
// Post-processing volumes: a profile of named effects ("ColorAdjustments", "Bloom",
// "Vignette"...) each with named parameters, blended by weight and priority.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/render/SharedAssets.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct VolumeEffect {
    SKY_RECORD(VolumeEffect)
public:
    std::string name;
    bool active = true;
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    std::map<std::string, bool> bools;

    float GetFloat(const std::string& parameter, float fallback = 0.f) const;
    void SetFloat(const std::string& parameter, float value) { floats[parameter] = value; }
    Color GetColor(const std::string& parameter, const Color& fallback = Color::white()) const;
    void SetColor(const std::string& parameter, const Color& value) { colors[parameter] = value; }
    bool GetBool(const std::string& parameter, bool fallback = false) const;
    void SetBool(const std::string& parameter, bool value) { bools[parameter] = value; }
    bool HasParameter(const std::string& parameter) const;
};

class VolumeProfile {
    SKY_RECORD(VolumeProfile)
public:
    std::string name;
    std::vector<VolumeEffect> components;

    bool Has(const std::string& effect) const { return Find(effect) != nullptr; }
    // False and `out` null when the profile has no such effect.
    bool TryGet(const std::string& effect, VolumeEffect*& out);
    VolumeEffect* Get(const std::string& effect) { return Find(effect); }
    const VolumeEffect* Find(const std::string& effect) const;
    VolumeEffect* Find(const std::string& effect);
    // Adds the effect (or returns the one there).
    VolumeEffect& Add(const std::string& effect);
    bool Remove(const std::string& effect);
};

using VolumeProfiles = SharedAssets<VolumeProfile>;

template <>
struct FieldCodec<std::shared_ptr<VolumeProfile>> {
    static constexpr FieldKind kKind = FieldKind::Asset;
    static void Read(std::shared_ptr<VolumeProfile>& out, const Json& j, LoadContext& ctx) {
        ReadSharedAsset(out, j, ctx);
    }
    static void Write(const std::shared_ptr<VolumeProfile>& v, Json& out, const WriteContext& ctx) {
        WriteSharedAsset(v, out, ctx);
    }
};

class Volume final : public Component {
    SKY_COMPONENT(Volume, Component)
public:
    bool isGlobal = true;
    float weight = 1;
    float priority = 0;
    float blendDistance = 0;

    // The shared profile (changes reach every volume that names it); null when none.
    VolumeProfile* sharedProfile() const { return sharedProfileSlot.get(); }
    void SetSharedProfile(std::shared_ptr<VolumeProfile> p) {
        sharedProfileSlot = std::move(p);
        own_.reset();
    }
    // This volume's own copy, made on first use. Never null.
    VolumeProfile* profile();
    const VolumeProfile* activeProfile() const { return own_ ? own_.get() : sharedProfileSlot.get(); }
    bool HasInstantiatedProfile() const { return own_ != nullptr; }

    // A parameter blended over the enabled global volumes whose effect is active, by
    // ascending priority, each pulling the value toward its own by its weight.
    static float BlendedFloat(const std::string& effect, const std::string& parameter, float fallback);

    // The loader's slot: a profile asset name or inline fields.
    std::shared_ptr<VolumeProfile> sharedProfileSlot;

private:
    std::shared_ptr<VolumeProfile> own_;
};

}  // namespace engine
