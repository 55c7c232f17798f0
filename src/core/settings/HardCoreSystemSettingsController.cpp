/*
 * Turns the saved device memory into a tier and the tier into graphics settings. Awake seeds the
 * saved settings and sets the frame rate; Start then sets the resolution, applies the saved
 * quality level and reports the result, so the seeding has to come first. The tier is worked out
 * anew from the saved memory each time, and the tables are indexed by the number behind RamType.
 */
#include "core/settings/HardCoreSystemSettingsController.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Json.hpp"
#include "engine/Report.hpp"
#include "engine/Screen.hpp"
#include "engine/render/FrameRate.hpp"
#include "engine/render/QualitySettings.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(HardCoreSystemSettingsController) {
    using H = HardCoreSystemSettingsController;
    engine::RegisterEnum<RamType>({{"_2GB", RamType::_2GB},
                                   {"_3GB", RamType::_3GB},
                                   {"_4GB", RamType::_4GB},
                                   {"_6GB", RamType::_6GB},
                                   {"_8GB", RamType::_8GB},
                                   {"_12GB", RamType::_12GB}});
    Singleton<H>::ReflectSingleton(r);
    r.Field("doRunOnStart", &H::doRunOnStart);
}

namespace {
// Rows follow the RamType values and columns the members of DeviceTierRow: _6GB is row 3, which
// gives post-processing 3, quality level 2, script quality 1 and 60 frames a second.
constexpr DeviceTierRow kRows[6] = {
    {0, 0, 0, 30}, {1, 1, 0, 30}, {2, 1, 0, 30}, {3, 2, 1, 60}, {3, 2, 2, 60}, {3, 3, 3, 60},
};
// Same order as RamType, like kRows.
constexpr const char* kNames[6] = {"_2GB", "_3GB", "_4GB", "_6GB", "_8GB", "_12GB"};
// A RamType cast from an integer can lie outside the tables, so it is tested before it is used as
// an index.
bool Valid(RamType t) { return static_cast<int>(t) >= 0 && static_cast<int>(t) < 6; }
}  // namespace

// Each bound is the highest reading of its tier, tested upward so that the first match wins: 3000
// gives _3GB, 4150 gives _6GB and 8400 gives _12GB. Zero or a negative reading lands in _2GB.
RamType HardCoreSystemSettingsController::RamTypeFor(int megabytes) {
    if (megabytes <= 2100) return RamType::_2GB;
    if (megabytes <= 3149) return RamType::_3GB;
    if (megabytes <= 4149) return RamType::_4GB;
    if (megabytes <= 6199) return RamType::_6GB;
    if (megabytes <= 8399) return RamType::_8GB;
    return RamType::_12GB;
}

RamType HardCoreSystemSettingsController::GetCurrentRamType() { return RamTypeFor(PlayerPrefsHandler::MobileRam()); }

// An unknown tier gets the lowest row. The reference points into the constant table and stays
// valid for the whole run.
const DeviceTierRow& HardCoreSystemSettingsController::RowFor(RamType tier) {
    return kRows[Valid(tier) ? static_cast<int>(tier) : 0];
}

const char* HardCoreSystemSettingsController::TierName(RamType tier) {
    return Valid(tier) ? kNames[static_cast<int>(tier)] : "unknown";
}

// The first number is vehicles, the second pedestrians. Clamping makes -1 give 3 and 6, and 9 give
// 10 and 15.
std::pair<int, int> HardCoreSystemSettingsController::PopulationLimitsFor(int ramTier) {
    static constexpr std::pair<int, int> kLimits[] = {{3, 6}, {4, 7}, {5, 8}, {8, 12}, {9, 14}, {10, 15}};
    return kLimits[std::clamp(ramTier, 0, 5)];
}

void HardCoreSystemSettingsController::InitializeMobileSettings() {
    const RamType tier = GetCurrentRamType();
    if (!Valid(tier)) return;
    const DeviceTierRow& row = RowFor(tier);
    // Present keys keep the player's choice.
    PlayerPrefsHandler::InitializePostProcessingSettings(row.postProcessing);
    PlayerPrefsHandler::InitializeCurrentQualitySettings(row.qualityLevel);
    PlayerPrefsHandler::InitializeCurrentScriptQualitySettings(row.scriptQuality);
    // Unlike the three settings above, the frame rate is not seeded into the saved values here; it
    // comes straight from the tier's row on each call.
    engine::Application::targetFrameRate = row.frameRate;
}

// Starts from the saved native size, not the current one, so repeated calls do not compound: 1920
// by 1080 at 0.5 gives 960 by 540 each time.
void HardCoreSystemSettingsController::SetResolutionToCustom(float fraction) {
    const int w = static_cast<int>(static_cast<float>(PlayerPrefsHandler::ScreenWidth()) * fraction);
    const int h = static_cast<int>(static_cast<float>(PlayerPrefsHandler::ScreenHeight()) * fraction);
    engine::Screen::SetResolution(w, h, engine::Screen::fullScreen());
}

// A native size of 2000 by 1000 with height 720 gives 1440 by 720.
void HardCoreSystemSettingsController::SetResolutionWRT_Height(float height) {
    const float nativeW = static_cast<float>(PlayerPrefsHandler::ScreenWidth());
    const float nativeH = static_cast<float>(PlayerPrefsHandler::ScreenHeight());
    // Without a usable native height there is no aspect ratio, so the resolution stays as it is.
    if (nativeH <= 0) return;
    engine::Screen::SetResolution(static_cast<int>(nativeW / nativeH * height), static_cast<int>(height),
                                  engine::Screen::fullScreen());
}

// The base Awake runs even when doRunOnStart is off, so the singleton's own setup does not depend
// on that flag.
void HardCoreSystemSettingsController::Awake() {
    Singleton<HardCoreSystemSettingsController>::Awake();
    if (doRunOnStart) InitializeMobileSettings();
}

void HardCoreSystemSettingsController::Start() {
    if (!doRunOnStart) return;
    const RamType tier = GetCurrentRamType();
    // Tiers from _6GB up match neither branch and keep their resolution.
    if (tier == RamType::_2GB)
        SetResolutionToCustom(0.7f);
    else if (tier == RamType::_3GB || tier == RamType::_4GB)
        SetResolutionWRT_Height(720);
    const int tierQuality = RowFor(tier).qualityLevel;
    // The tier's own level goes along as the last argument. The count is held at zero or more
    // because a negative one cast to size_t would become a huge bound.
    engine::QualitySettings::SetQualityLevel(PlayerPrefsHandler::GetSavedIndex(
        "CurrentQualitySettings", 0, static_cast<size_t>(std::max(0, engine::QualitySettings::count())),
        tierQuality));
    // These caps are looked up for the report alone; Start does not apply them.
    const auto [vehicles, pedestrians] = PopulationLimitsFor(static_cast<int>(tier));
    engine::Report::Note("device tier set", {{"populationCaps", {{"vehicles", vehicles}, {"pedestrians", pedestrians}}},{"memory", PlayerPrefsHandler::MobileRam()},
                                             {"tier", TierName(tier)},
                                             {"resolution", {engine::Screen::width(), engine::Screen::height()}},
                                             {"frameRate", engine::Application::targetFrameRate},
                                             {"qualityLevel", engine::QualitySettings::GetQualityLevel()},
                                             {"postProcessing", PlayerPrefsHandler::CurrentPostProcessingSettings()},
                                             {"scriptQuality", PlayerPrefsHandler::CurrentScriptQualitySettings()}});
}
