/*
 * Registers the fields of LevelData; the static members of GlobalGameSettings are not registered
 * here.
 */
#include "core/settings/GlobalGameSettings.hpp"

SKY_DEFINE_RECORD(LevelData) {
    r.Field("levelTitle", &LevelData::levelTitle);
    r.Field("levelSprite", &LevelData::levelSprite);
    r.Field("sceneToLoad", &LevelData::sceneToLoad);
    r.Field("levelId", &LevelData::levelId);
}
