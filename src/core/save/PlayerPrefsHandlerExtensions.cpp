#include "core/save/PlayerPrefsHandlerExtensions.hpp"

#include "engine/Device.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Screen.hpp"

engine::PrefStore& PlayerPrefsHandlerExtensions::Store() { return engine::PrefStore::Global(); }

void PlayerPrefsHandlerExtensions::SetBool(const std::string& key, bool value) { Store().SetInt(key, value ? 1 : 0); }

bool PlayerPrefsHandlerExtensions::GetBool(const std::string& key) { return Store().GetInt(key, 0) != 0; }

int PlayerPrefsHandlerExtensions::GetSavedIndex(const std::string& key, int def, size_t count, int fallback) {
    int value = Store().GetInt(key, def);
    if (value >= 0 && static_cast<size_t>(value) < count) return value;
    engine::Log::WarningOnce("savedindex:" + key, "saved value " + std::to_string(value) + " of \"" + key +
                                                      "\" is outside 0.." + std::to_string(count) +
                                                      "; using " + std::to_string(fallback));
    return fallback;
}

namespace {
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

void PlayerPrefsHandlerExtensions::RecordNativeResolution() {
    if (Store().GetInt("IsResSetted", 0) != 0) return;
    Store().SetInt("width", engine::Screen::width());
    Store().SetInt("height", engine::Screen::height());
    Store().SetInt("IsResSetted", 1);
}

int PlayerPrefsHandlerExtensions::ScreenWidth() {
    RecordNativeResolution();
    return Store().GetInt("width", 0);
}

int PlayerPrefsHandlerExtensions::ScreenHeight() {
    RecordNativeResolution();
    return Store().GetInt("height", 0);
}

int PlayerPrefsHandlerExtensions::MobileRam() {
    engine::PrefStore& store = Store();
    const int stated = engine::Device::StatedMemorySize();
    if (stated > 0) {
        if (store.GetInt("MobileRam", 0) != stated) store.SetInt("MobileRam", stated);
        return stated;
    }
    if (!store.HasKey("MobileRam")) store.SetInt("MobileRam", engine::Device::SystemMemorySize());
    return store.GetInt("MobileRam", 0);
}
