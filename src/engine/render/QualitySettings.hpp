#pragma once
// Quality levels: named sets of graphics settings, one of them current.
// Setting a level applies its values; single values may then be changed until the next level change.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

namespace engine {

enum class ShadowQuality { Disable, HardOnly, All };
enum class ShadowResolution { Low, Medium, High, VeryHigh };

struct QualityLevel {
    SKY_RECORD(QualityLevel)
public:
    std::string name;
    ShadowQuality shadows = ShadowQuality::All;
    ShadowResolution shadowResolution = ShadowResolution::Medium;
    float shadowDistance = 40;
    int globalTextureMipmapLimit = 0;  // 0 full resolution, 1 half, 2 quarter...
    int antiAliasing = 0;              // 0, 2, 4 or 8 samples
    int vSyncCount = 1;
    float lodBias = 1;
    int pixelLightCount = 2;
};

// A data asset listing the levels ("type": "QualityLevelList").
struct QualityLevelList {
    SKY_RECORD(QualityLevelList)
public:
    std::vector<QualityLevel> levels;
    int defaultLevel = -1;  // -1: the last
};

class QualitySettings {
public:
    static std::vector<std::string> names();
    static int count();
    static int GetQualityLevel() { return current_; }
    // Clamped into the levels; a bad index is reported.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static void IncreaseLevel() { SetQualityLevel(current_ + 1); }
    static void DecreaseLevel() { SetQualityLevel(current_ - 1); }
    static const QualityLevel& level(int index);
    // Replaces the levels (from data or code); the current level becomes `current` (-1: the last).
    static void SetLevels(std::vector<QualityLevel> levels, int current = -1);
    static bool LoadLevels(const std::string& assetName);
    // Back to the built-in six levels, the last one current.
    static void Reset();

    // The values in force (at start those of the last built-in level, "Ultra").
    static inline ShadowQuality shadows = ShadowQuality::All;
    static inline ShadowResolution shadowResolution = ShadowResolution::VeryHigh;
    static inline float shadowDistance = 150;
    static inline int globalTextureMipmapLimit = 0;
    static inline int antiAliasing = 4;
    static inline int vSyncCount = 1;
    static inline float lodBias = 2;
    static inline int pixelLightCount = 4;

private:
    static void Apply(const QualityLevel& l);
    static std::vector<QualityLevel>& Levels();
    static inline int current_ = 5;
};

}  // namespace engine
