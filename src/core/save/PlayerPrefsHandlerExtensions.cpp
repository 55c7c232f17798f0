/*
 * Supplies range-checked reads of the global store and records facts about the device in it. A
 * value that fails its check is replaced only in the result, not in the store; MobileRam takes
 * that replacement as its signal to measure again and save. The screen getters record the native
 * size before reading it, with one flag covering both sides.
 */
#include "core/save/PlayerPrefsHandlerExtensions.hpp"

#include "engine/Device.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Screen.hpp"

#include <algorithm>
#include <limits>

engine::PrefStore& PlayerPrefsHandlerExtensions::Store() { return engine::PrefStore::Global(); }

void PlayerPrefsHandlerExtensions::SetBool(const std::string& key, bool value) { Store().SetInt(key, value ? 1 : 0); }

bool PlayerPrefsHandlerExtensions::GetBool(const std::string& key) { return Store().GetInt(key, 0) != 0; }

int PlayerPrefsHandlerExtensions::GetSavedIndex(const std::string& key, int def, size_t count, int fallback) {
    // Nothing can be indexed, so the empty range 0..-1 sends whatever is saved to the fallback.
    if (count == 0) return GetSavedNumber(key, def, 0, -1, fallback);
    // The cap keeps the cast to int from overflowing. A count of 5 allows 0 to 4, so a saved 5
    // gives the fallback.
    const size_t last = std::min<size_t>(count - 1, std::numeric_limits<int>::max());
    return GetSavedNumber(key, def, 0, static_cast<int>(last), fallback);
}

// Both bounds are inclusive. The default takes the same test, so an absent key whose default lies
// outside the range also gives the fallback and the warning.
int PlayerPrefsHandlerExtensions::GetSavedNumber(const std::string& key, int def, int lo, int hi, int fallback) {
    const int value = Store().GetInt(key, def);
    if (value >= lo && value <= hi) return value;
    engine::Log::WarningOnce("savedindex:" + key, "saved value " + std::to_string(value) + " of \"" + key +
                                                      "\" is outside " + std::to_string(lo) + ".." +
                                                      std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
}

namespace {
// Tests for presence, not value, so an earlier choice of 0 survives repeated initialisation.
void InitializeKey(const char* key, int value) {
    engine::PrefStore& store = engine::PrefStore::Global();
    if (!store.HasKey(key)) store.SetInt(key, value);
}
}  // namespace

int PlayerPrefsHandlerExtensions::CurrentPostProcessingSettings() { return Store().GetInt("PostProcessingSettings", 0); }
void PlayerPrefsHandlerExtensions::SetCurrentPostProcessingSettings(int value) {
    Store().SetInt("PostProcessingSettings", value);
}
void PlayerPrefsHandlerExtensions::InitializePostProcessingSettings(int value) {
    InitializeKey("PostProcessingSettings", value);
}

int PlayerPrefsHandlerExtensions::CurrentQualitySettings() { return Store().GetInt("CurrentQualitySettings", 0); }
void PlayerPrefsHandlerExtensions::SetCurrentQualitySettings(int value) {
    Store().SetInt("CurrentQualitySettings", value);
}
void PlayerPrefsHandlerExtensions::InitializeCurrentQualitySettings(int value) {
    InitializeKey("CurrentQualitySettings", value);
}

int PlayerPrefsHandlerExtensions::CurrentScriptQualitySettings() {
    return Store().GetInt("CurrentScriptQualitySettings", 0);
}
void PlayerPrefsHandlerExtensions::SetCurrentScriptQualitySettings(int value) {
    Store().SetInt("CurrentScriptQualitySettings", value);
}
void PlayerPrefsHandlerExtensions::InitializeCurrentScriptQualitySettings(int value) {
    InitializeKey("CurrentScriptQualitySettings", value);
}

// The flag goes last because, once set, it stops further recording; both sizes must be stored by
// then.
void PlayerPrefsHandlerExtensions::RecordNativeResolution() {
    if (Store().GetInt("IsResSetted", 0) != 0) return;
    Store().SetInt("width", engine::Screen::width());
    Store().SetInt("height", engine::Screen::height());
    Store().SetInt("IsResSetted", 1);
}

// A native size no screen has (a damaged store) reads as the screen's size now.
constexpr int kLargestScreenSide = 1 << 16;

// The default 0 lies below the range 1..65536, so a missing width falls back to the current screen
// width, as a damaged one does.
int PlayerPrefsHandlerExtensions::ScreenWidth() {
    RecordNativeResolution();
    return GetSavedNumber("width", 0, 1, kLargestScreenSide, engine::Screen::width());
}

int PlayerPrefsHandlerExtensions::ScreenHeight() {
    RecordNativeResolution();
    return GetSavedNumber("height", 0, 1, kLargestScreenSide, engine::Screen::height());
}

// A stated size above 0 wins and is written only if it differs from the saved one. Otherwise the
// memory is measured when the key is absent or its value is below 1. Presence is tested first, so
// an absent key does not log an out-of-range warning.
int PlayerPrefsHandlerExtensions::MobileRam() {
    engine::PrefStore& store = Store();
    const int stated = engine::Device::StatedMemorySize();
    if (stated > 0) {
        if (store.GetInt("MobileRam", 0) != stated) store.SetInt("MobileRam", stated);
        return stated;
    }
    // A size that no device has (a damaged store) is measured again.
    if (!store.HasKey("MobileRam") || GetSavedNumber("MobileRam", 0, 1, std::numeric_limits<int>::max(), 0) == 0)
        store.SetInt("MobileRam", engine::Device::SystemMemorySize());
    return store.GetInt("MobileRam", 0);
}
