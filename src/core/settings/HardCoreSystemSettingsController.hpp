#pragma once
// Scales the game to the device: sorts it into a memory tier by the saved device memory
// ("MobileRam"), seeds the saved graphics settings from the tier's row on the first run, and
// on every start sets the frame rate, the rendering resolution and the quality level.
#include "core/base/Singleton.hpp"

#include <utility>

enum class RamType { _2GB = 0, _3GB = 1, _4GB = 2, _6GB = 3, _8GB = 4, _12GB = 5 };

// One row of the per-tier table.
struct DeviceTierRow {
    int postProcessing;
    int qualityLevel;
    int scriptQuality;
    int frameRate;
};

class HardCoreSystemSettingsController : public Singleton<HardCoreSystemSettingsController> {
    SKY_COMPONENT(HardCoreSystemSettingsController, Singleton<HardCoreSystemSettingsController>)
public:
    bool doRunOnStart = true;

    static RamType GetCurrentRamType();
    static RamType RamTypeFor(int megabytes);
    static const DeviceTierRow& RowFor(RamType tier);
    static const char* TierName(RamType tier);
    // The city's caps of a tier (traffic vehicles, pedestrians); tiers outside the table take
    // the nearest row.
    static std::pair<int, int> PopulationLimitsFor(int ramTier);
    // Seeds the absent graphics settings from the tier's row and sets the frame rate.
    static void InitializeMobileSettings();
    // The saved native size times `fraction`, both cut to whole pixels.
    static void SetResolutionToCustom(float fraction);
    // `height` high, as wide as the native aspect ratio makes it.
    static void SetResolutionWRT_Height(float height);

    void Awake() override;
    void Start() override;
};
