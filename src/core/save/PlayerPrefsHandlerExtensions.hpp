#pragma once
// Base of the save-store accessors: booleans as 0 and 1, the device, quality and
// native-resolution keys. Everything reads and writes engine::PrefStore::Global() at once.
#include <cstddef>
#include <string>

namespace engine {
class PrefStore;
}

class PlayerPrefsHandlerExtensions {
public:
    // Writes 1 for true and 0 for false.
    static void SetBool(const std::string& key, bool value);
    // Default false; any value other than 0 reads as true.
    static bool GetBool(const std::string& key);

    // A saved index checked against the size of what it indexes: a value outside
    // 0..count-1 (a damaged or foreign store) reads as `fallback` and is reported once.
    static int GetSavedIndex(const std::string& key, int def, size_t count, int fallback = 0);
    // A saved number checked against its range lo..hi, the same way: outside it reads as
    // `fallback`, reported once, and the stored value is left as it was.
    static int GetSavedNumber(const std::string& key, int def, int lo, int hi, int fallback);

    // "PostProcessingSettings": the post-processing volume index.
    static int CurrentPostProcessingSettings();
    static void SetCurrentPostProcessingSettings(int value);
    static void InitializePostProcessingSettings(int value);
    // "CurrentQualitySettings": the engine quality level.
    static int CurrentQualitySettings();
    static void SetCurrentQualitySettings(int value);
    static void InitializeCurrentQualitySettings(int value);
    // "CurrentScriptQualitySettings": the update-interval tier.
    static int CurrentScriptQualitySettings();
    static void SetCurrentScriptQualitySettings(int value);
    static void InitializeCurrentScriptQualitySettings(int value);

    // The device's native screen size, recorded once ("IsResSetted", "width", "height")
    // before any resolution override changes the screen.
    static int ScreenWidth();
    static int ScreenHeight();

    // "MobileRam": the device's memory in megabytes, saved on its first read and then kept, so
    // the tier never changes under a player. A run that states the memory (--device-memory)
    // plays as that device: the stated size replaces the saved one.
    static int MobileRam();

protected:
    static engine::PrefStore& Store();
    static void RecordNativeResolution();
};
