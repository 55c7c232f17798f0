/*
 * Stores named effects with named float, color and bool parameters, and blends float parameters
 * across the volumes in the scene. A volume reads its own profile copy if it has one and the
 * shared profile otherwise; asking for the mutable profile is what creates the copy. BlendedFloat
 * works from the registered volume instances on every call and keeps no result between calls.
 */
#include "engine/render/Volume.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/render/RenderModule.hpp"

#include <algorithm>

namespace engine {

SKY_DEFINE_RECORD(VolumeEffect) {
    r.Field("name", &VolumeEffect::name);
    r.Field("active", &VolumeEffect::active);
    r.Field("floats", &VolumeEffect::floats);
    r.Field("colors", &VolumeEffect::colors);
    r.Field("bools", &VolumeEffect::bools);
}

SKY_DEFINE_RECORD(VolumeProfile) { r.Field("components", &VolumeProfile::components); }

SKY_DEFINE_COMPONENT(Volume) {
    r.Field("isGlobal", &Volume::isGlobal);
    r.Field("weight", &Volume::weight);
    r.Field("priority", &Volume::priority);
    r.Field("blendDistance", &Volume::blendDistance);
    // Both names load into the same slot; a private copy comes only from calling profile().
    r.Field("profile", &Volume::sharedProfileSlot);
    r.Field("sharedProfile", &Volume::sharedProfileSlot);
}

float VolumeEffect::GetFloat(const std::string& p, float fallback) const {
    auto it = floats.find(p);
    return it == floats.end() ? fallback : it->second;
}
Color VolumeEffect::GetColor(const std::string& p, const Color& fallback) const {
    auto it = colors.find(p);
    return it == colors.end() ? fallback : it->second;
}
bool VolumeEffect::GetBool(const std::string& p, bool fallback) const {
    auto it = bools.find(p);
    return it == bools.end() ? fallback : it->second;
}
bool VolumeEffect::HasParameter(const std::string& p) const {
    return floats.count(p) || colors.count(p) || bools.count(p);
}

const VolumeEffect* VolumeProfile::Find(const std::string& effect) const {
    for (const auto& e : components)
        if (e.name == effect) return &e;
    return nullptr;
}
VolumeEffect* VolumeProfile::Find(const std::string& effect) {
    for (auto& e : components)
        if (e.name == effect) return &e;
    return nullptr;
}
bool VolumeProfile::TryGet(const std::string& effect, VolumeEffect*& out) {
    out = Find(effect);
    return out != nullptr;
}
// Effect names stay unique as long as effects are added here. The returned reference points into
// the vector, so a later Add or Remove can invalidate it.
VolumeEffect& VolumeProfile::Add(const std::string& effect) {
    if (VolumeEffect* e = Find(effect)) return *e;
    components.push_back({});
    components.back().name = effect;
    return components.back();
}
bool VolumeProfile::Remove(const std::string& effect) {
    auto it = std::find_if(components.begin(), components.end(), [&](const VolumeEffect& e) { return e.name == effect; });
    if (it == components.end()) return false;
    components.erase(it);
    return true;
}

// Copies the shared profile on the first call, or starts an empty one if there is none. From then
// on this volume ignores edits to the shared profile, until SetSharedProfile drops the copy.
VolumeProfile* Volume::profile() {
    if (!own_) {
        own_ = sharedProfileSlot ? std::make_shared<VolumeProfile>(*sharedProfileSlot) : std::make_shared<VolumeProfile>();
        if (sharedProfileSlot) own_->name = sharedProfileSlot->name + " (Instance)";
    }
    return own_.get();
}

float Volume::BlendedFloat(const std::string& effect, const std::string& parameter, float fallback) {
    // Few volumes in a scene: a small sort per query is fine.
    std::vector<const Volume*> vs;
    for (Component* c : Volume::StaticType().instances) {
        auto* v = static_cast<const Volume*>(c);
        if (v && !v->IsDestroying() && v->isActiveAndEnabled() && v->isGlobal && v->activeProfile()) vs.push_back(v);
    }
    // Higher priorities are applied last and so have the final pull. The stable sort keeps
    // instance order between equal priorities.
    std::stable_sort(vs.begin(), vs.end(), [](const Volume* a, const Volume* b) { return a->priority < b->priority; });
    float value = fallback;
    for (const Volume* v : vs) {
        const VolumeEffect* e = v->activeProfile()->Find(effect);
        if (!e || !e->active || !e->floats.count(parameter)) continue;
        // Each volume blends over the result so far. From a fallback of 0, a value of 2 at weight
        // 1 gives 2, then a value of 4 at weight 0.5 gives 3.
        value = Mathf::LerpUnclamped(value, e->floats.at(parameter), Mathf::Clamp01(v->weight));
    }
    return value;
}

}  // namespace engine
