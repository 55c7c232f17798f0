/*
 * Keeps a replaceable list of quality levels and copies the chosen one into public static values.
 * SetLevels, LoadLevels and Reset change the list, and each successful change also picks and
 * applies a level, so current_ stays a valid index. The list is never empty, which the clamping in
 * level and SetQualityLevel relies on. Values changed by hand last until the next Apply.
 */
#include "engine/render/QualitySettings.hpp"

#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/render/RenderModule.hpp"

namespace engine {

SKY_DEFINE_RECORD(QualityLevel) {
    RegisterEnum<ShadowQuality>(
        {{"Disable", ShadowQuality::Disable}, {"HardOnly", ShadowQuality::HardOnly}, {"All", ShadowQuality::All}});
    RegisterEnum<ShadowResolution>({{"Low", ShadowResolution::Low},
                                    {"Medium", ShadowResolution::Medium},
                                    {"High", ShadowResolution::High},
                                    {"VeryHigh", ShadowResolution::VeryHigh}});
    r.Field("name", &QualityLevel::name);
    r.Field("shadows", &QualityLevel::shadows);
    r.Field("shadowResolution", &QualityLevel::shadowResolution);
    r.Field("shadowDistance", &QualityLevel::shadowDistance);
    r.Field("globalTextureMipmapLimit", &QualityLevel::globalTextureMipmapLimit);
    r.Field("antiAliasing", &QualityLevel::antiAliasing);
    r.Field("vSyncCount", &QualityLevel::vSyncCount);
    r.Field("lodBias", &QualityLevel::lodBias);
    r.Field("pixelLightCount", &QualityLevel::pixelLightCount);
}

SKY_DEFINE_RECORD(QualityLevelList) {
    r.Field("levels", &QualityLevelList::levels);
    r.Field("defaultLevel", &QualityLevelList::defaultLevel);
}

namespace {
std::vector<QualityLevel> BuiltIn() {
    auto make = [](const char* n, ShadowQuality s, ShadowResolution res, float dist, int mip, int aa, int vsync,
                   float bias, int lights) {
        QualityLevel l;
        l.name = n;
        l.shadows = s;
        l.shadowResolution = res;
        l.shadowDistance = dist;
        l.globalTextureMipmapLimit = mip;
        l.antiAliasing = aa;
        l.vSyncCount = vsync;
        l.lodBias = bias;
        l.pixelLightCount = lights;
        return l;
    };
    using SQ = ShadowQuality;
    using SR = ShadowResolution;
    // After the resolution come distance, mipmap limit, samples, vSync, LOD bias and lights:
    // "High" has 40, 0, 2, 1, 1 and 2. The last row must match the starting values in the header,
    // which are in force before any Apply.
    return {make("Very Low", SQ::Disable, SR::Low, 15, 1, 0, 0, 0.3f, 0),
            make("Low", SQ::Disable, SR::Low, 20, 0, 0, 0, 0.4f, 0),
            make("Medium", SQ::HardOnly, SR::Low, 20, 0, 0, 1, 0.7f, 1),
            make("High", SQ::All, SR::Medium, 40, 0, 2, 1, 1.f, 2),
            make("Very High", SQ::All, SR::High, 70, 0, 4, 1, 1.5f, 3),
            make("Ultra", SQ::All, SR::VeryHigh, 150, 0, 4, 1, 2.f, 4)};
}
}  // namespace

// Built on first call, so it is ready even for code that runs during static initialisation.
std::vector<QualityLevel>& QualitySettings::Levels() {
    static std::vector<QualityLevel> levels = BuiltIn();
    return levels;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (auto& l : Levels()) out.push_back(l.name);
    return out;
}

int QualitySettings::count() { return static_cast<int>(Levels().size()); }

// Clamps without a warning: with six levels, 9 gives the last and -1 the first. The reference ends
// when SetLevels or Reset replaces the list.
const QualityLevel& QualitySettings::level(int index) {
    auto& ls = Levels();
    return ls[static_cast<size_t>(Mathf::Clamp(index, 0, static_cast<int>(ls.size()) - 1))];
}

// Copies everything but the name; a new setting needs a line here to take effect.
void QualitySettings::Apply(const QualityLevel& l) {
    shadows = l.shadows;
    shadowResolution = l.shadowResolution;
    shadowDistance = l.shadowDistance;
    globalTextureMipmapLimit = l.globalTextureMipmapLimit;
    antiAliasing = l.antiAliasing;
    vSyncCount = l.vSyncCount;
    lodBias = l.lodBias;
    pixelLightCount = l.pixelLightCount;
}

// The unnamed flag is ignored, and all values are applied at once. Stepping past the top level
// warns and applies that level again, which drops changes made by hand.
void QualitySettings::SetQualityLevel(int index, bool) {
    RenderModule::Ensure();
    int n = count();
    if (index < 0 || index >= n) {
        Log::Warning("quality level " + std::to_string(index) + " does not exist; there are " + std::to_string(n));
        index = Mathf::Clamp(index, 0, n - 1);
    }
    current_ = index;
    Apply(Levels()[static_cast<size_t>(index)]);
}

// An empty list leaves the old levels in force. Any negative index means the last level.
void QualitySettings::SetLevels(std::vector<QualityLevel> levels, int current) {
    if (levels.empty()) {
        Log::Error("quality levels: an empty list is refused");
        return;
    }
    Levels() = std::move(levels);
    SetQualityLevel(current < 0 ? count() - 1 : current);
}

// Returns false, with the levels untouched, if the asset is missing or empty. The list is copied,
// so the asset keeps its own.
bool QualitySettings::LoadLevels(const std::string& assetName) {
    const auto* list = Assets::LoadData<QualityLevelList>(assetName);
    if (!list || list->levels.empty()) return false;
    SetLevels(list->levels, list->defaultLevel);
    return true;
}

// The list is replaced first, because count() and back() read it.
void QualitySettings::Reset() {
    Levels() = BuiltIn();
    current_ = count() - 1;
    Apply(Levels().back());
}

}  // namespace engine
