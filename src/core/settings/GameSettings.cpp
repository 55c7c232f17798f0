/*
 * Registers the settings fields and fetches the asset by its fixed name; callers of Load have to
 * handle null.
 */
#include "core/settings/GameSettings.hpp"

#include "engine/Assets.hpp"

SKY_DEFINE_RECORD(GameSettings) {
    r.Field("timeScale", &GameSettings::timeScale);
    r.Field("framerate", &GameSettings::framerate);
    r.Field("showFPSCounter", &GameSettings::showFPSCounter);
    r.Field("MusicVolume", &GameSettings::MusicVolume);
    r.Field("SFXVolume", &GameSettings::SFXVolume);
    r.Field("storePageLink", &GameSettings::storePageLink);
    r.Field("linkAllowList", &GameSettings::linkAllowList);
}

const GameSettings* GameSettings::Load() {
    static const std::string kName = "GameSettings";
    // Existence is asked first, so LoadData is not called for a record that is absent.
    return engine::Assets::DataExists(kName) ? engine::Assets::LoadData<GameSettings>(kName) : nullptr;
}
